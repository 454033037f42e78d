#pragma once
// The module that writes .xlsx workbooks through libxlsxwriter
// (libtessaro_xlsx.so): the library's own functions, as the program uses
// them, so that the program does not link the library.
#include "platform/vcl/OptionalModules.h"

#include <xlsxwriter.h>

struct TXlsxModule
{
    decltype(&::workbook_new) workbook_new;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet;
    decltype(&::workbook_add_format) workbook_add_format;
    decltype(&::workbook_close) workbook_close;
    decltype(&::format_set_bold) format_set_bold;
    decltype(&::format_set_num_format) format_set_num_format;
    decltype(&::format_set_bg_color) format_set_bg_color;
    decltype(&::format_set_pattern) format_set_pattern;
    decltype(&::worksheet_set_column) worksheet_set_column;
    decltype(&::worksheet_write_blank) worksheet_write_blank;
    decltype(&::worksheet_write_datetime) worksheet_write_datetime;
    decltype(&::worksheet_write_number) worksheet_write_number;
    decltype(&::worksheet_write_string) worksheet_write_string;
};

#define TESSARO_XLSX_MODULE "tessaro_xlsx"
#define TESSARO_XLSX_ENTRY "tessaro_xlsx_v1"

// The workbook functions, loaded on first use; throws EModuleNotLoaded.
inline const TXlsxModule &XlsxModule()
{
    return OptionalModule<TXlsxModule>(TESSARO_XLSX_MODULE, TESSARO_XLSX_ENTRY);
}
