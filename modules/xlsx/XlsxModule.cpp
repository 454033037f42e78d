/*
 * Exports libxlsxwriter's functions as one constant table, filled by position in the field order
 * of TXlsxModule, whose address the entry function returns to the program.
 */
#include "modules/xlsx/XlsxModule.h"

#include "modules/ModuleGuard.h"

namespace {

const TXlsxModule kTable{
    &::workbook_new,           &::workbook_add_worksheet, &::workbook_add_format,      &::workbook_close,
    &::format_set_bold,        &::format_set_num_format,  &::format_set_bg_color,      &::format_set_pattern,
    &::worksheet_set_column,   &::worksheet_write_blank,  &::worksheet_write_datetime, &::worksheet_write_number,
    &::worksheet_write_string,
};

} // namespace

TESSARO_MODULE_ENTRY tessaro_xlsx_v1()
{
    return &kTable;
}
