/*
 * Edits one-line texts that contain technical symbols, with a drop-down keypad for characters a
 * keyboard lacks and a variant that binds the text to a database field. The keypad works on its
 * own copy of the text, seeded when it opens, and a click pushes the whole string into the editor
 * and then calls PopupChange. In the bound variant an edit is first marked in the data link and
 * then written to the field, while record changes come back through dataChange; m_guard keeps the
 * two directions from setting each other off.
 */
#include "common/KvCustomDiagEdit.h"

#include "platform/win/MessageBoxService.h"

#include <QAction>
#include <QKeyEvent>
#include <QPalette>
#include <QScopeGuard>
#include <QScreen>
#include <QToolButton>

// A code without an entry keeps its value as a Latin-1 code point, so 228 stays "ä".
QChar SymbolCodeToUnicode(uchar code)
{
    switch (code) {
    case 128: return QChar(0x2300); // diameter
    case 129: return QChar(0x2220); // angle
    case 160: return QChar(0x2264); // less or equal
    case 161: return QChar(0x2265); // greater or equal
    case 172: return QChar(0x00D7); // times
    case 176: return QChar(0x00B0); // degree
    case 177: return QChar(0x00B1); // plus-minus
    case 206: return QChar(0x03B1); // alpha
    case 207: return QChar(0x03B2); // beta
    default: return QChar(code);
    }
}

QString SymbolCodesToUnicode(const QString &text)
{
    QString result = text;
    // Converting a text twice does no harm: the results either lie above 255 or, like 176, 177 and
    // 215, map to themselves.
    for (QChar &c : result)
        if (c.unicode() >= 128 && c.unicode() <= 255)
            c = SymbolCodeToUnicode(uchar(c.unicode()));
    return result;
}

const char *const SymbolFontFamily = "Arial with SYMBOL";

QFont SymbolFont(int size)
{
    QFont f{QString::fromLatin1(SymbolFontFamily)};
    // Qt accepts only point sizes above zero, so other values fall back to 10.
    f.setPointSize(size > 0 ? size : 10);
    f.setBold(false);
    f.setItalic(false);
    f.setUnderline(false);
    f.setStrikeOut(false);
    return f;
}

namespace {
// Rounds as the platform's integer scaling does.
int scaled(int value, int numerator, int denominator)
{
    // Adding half the denominator rounds halves up: a width of 183 at 144 ppi is 274.5 and becomes
    // 275.
    return (value * numerator + denominator / 2) / denominator;
}

void applySymbolFont(QWidget *w, int size)
{
    w->setFont(SymbolFont(size));
    QPalette p = w->palette();
    // A line edit draws its content with the Text role, so that role takes over the colour used
    // for labels.
    p.setColor(QPalette::Text, w->palette().color(QPalette::WindowText));
    w->setPalette(p);
}
} // namespace

TPopupDiag::TPopupDiag(TKvDiagEdit *owner) : QFrame(owner, Qt::Popup), m_owner(owner)
{
    resize(183, 130);
    applySymbolFont(this, 10);
    setFrameShape(QFrame::Panel);
    const char *grid[4][7] = {
        {"7", "8", "9", "\x80", "\x81", "c", "R"},
        {"4", "5", "6", "a", "b", "T", "t"},
        {"1", "2", "3", "\xA0", "\xA1", "<", ">"},
        {"0", ",", " ", "\xB1", "\xAC", "=", "\xB0"},
    };
    auto make = [this](const QString &caption, int left, int top, int width, bool red) {
        auto *b = new QToolButton(this);
        b->setText(caption);
        b->setGeometry(left, top, width, 25);
        if (red)
            b->setStyleSheet(QStringLiteral("color: red"));
        connect(b, &QToolButton::clicked, this, [this, b] { DiagButtonClick(b); });
        m_buttons << b;
    };
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 7; ++col) {
            // The grid holds symbol font codes: "\x80" becomes 128, and its button shows the
            // diameter sign. The caption is also the character that a click inserts.
            const uchar code = uchar(grid[row][col][0]);
            make(QString(SymbolCodeToUnicode(code)), col * 25 + 3, row * 25 + 3, 25, false);
        }
    make(QString(SymbolCodeToUnicode(206)), 3, 4 * 25 + 3, 25, false);
    make(QString(SymbolCodeToUnicode(207)), 28, 4 * 25 + 3, 25, false);
    // The two command buttons end at 116 + 62 = 178, flush with the seventh column (6 * 25 + 3 +
    // 25).
    make(QStringLiteral("Löschen"), 54, 4 * 25 + 3, 62, true);
    make(QStringLiteral("Entf"), 116, 4 * 25 + 3, 62, true);
    const QScreen *screen = owner->screen();
    const int ppi = screen ? qRound(screen->logicalDotsPerInch()) : 96;
    if (ppi != 96)
        ScaleToPixelsPerInch(ppi);
}

void TPopupDiag::ScaleToPixelsPerInch(int pixelsPerInch)
{
    if (pixelsPerInch <= 0 || pixelsPerInch == 96)
        return;
    // The present geometry is taken as laid out for 96 ppi, so this may run only once per layout;
    // a second call at 144 would enlarge an already scaled keypad again.
    resize(scaled(width(), pixelsPerInch, 96), scaled(height(), pixelsPerInch, 96));
    for (QToolButton *b : m_buttons) {
        const QRect r = b->geometry();
        b->setGeometry(scaled(r.left(), pixelsPerInch, 96), scaled(r.top(), pixelsPerInch, 96),
                       scaled(r.width(), pixelsPerInch, 96), scaled(r.height(), pixelsPerInch, 96));
    }
    // Scaling leaves the keypad's text at the symbol font's own size.
    applySymbolFont(this, 10);
}

void TPopupDiag::SetValue(const QVariant &value)
{
    m_value = (!value.isValid() || value.isNull()) ? QString() : value.toString();
}

void TPopupDiag::DiagButtonClick(QToolButton *button)
{
    const QString caption = button->text();
    const QChar first = caption.isEmpty() ? QChar() : caption.at(0);
    // Captions longer than one character are commands told apart by their first letter; the length
    // test keeps a single "L" or "E" usable as an ordinary character. A new command button needs
    // its own branch here, or just its first letter is inserted.
    if (caption.size() > 1 && first == QLatin1Char('L'))
        m_value.clear(); // "Löschen"
    else if (caption.size() > 1 && first == QLatin1Char('E'))
        m_value.chop(1); // "Entf"
    else if (first == QChar(27))
        m_value.clear();
    else
        m_value += first;
    // The copy replaces the editor's whole text, so characters are added at the end, not at the
    // cursor. setText does not emit textEdited, which is why PopupChange must report the click.
    m_owner->setText(m_value);
    m_owner->PopupChange();
}

// The picture of the drop-down button lives in the library's resources.
static void initDiagEditResources()
{
    // Qt requires this macro to stand in a function outside any namespace.
    Q_INIT_RESOURCE(KvCustomDiagEdit);
}

QIcon DiagEditButtonIcon()
{
    initDiagEditResources();
    return QIcon(QStringLiteral(":/KVCEDITBMP"));
}

TKvDiagEdit::TKvDiagEdit(QWidget *parent) : QLineEdit(parent), m_popup(new TPopupDiag(this))
{
    m_dropDownAction = addAction(DiagEditButtonIcon(), QLineEdit::TrailingPosition);
    connect(m_dropDownAction, &QAction::triggered, this, &TKvDiagEdit::DropDown);
    // textChanged also fires for setText, so Change is emitted when a program or a new record
    // alters the text, not just for typing.
    connect(this, &QLineEdit::textChanged, this, [this] { emit Change(); });
    SetSizeFont(10);
}

void TKvDiagEdit::SetSizeFont(int size)
{
    m_sizeFont = size;
    applySymbolFont(this, size);
}

void TKvDiagEdit::SetShowBord(bool v)
{
    m_showBord = v;
    setFrame(v);
    update();
}

void TKvDiagEdit::DropDown()
{
    // setText works on a read-only line edit too, so this test is what keeps the keypad from
    // altering a locked text.
    if (isReadOnly())
        return;
    m_popup->SetValue(text());
    // The popup is a window of its own and needs screen coordinates; it opens at the editor's
    // lower left corner.
    m_popup->move(mapToGlobal(QPoint(0, height())));
    m_popup->show();
}

void TKvDiagEdit::PopupChange()
{
    emit Change();
}

// ---------------------------------------------------------------------------------------------
TKvDBDiagEdit::TKvDBDiagEdit(QWidget *parent) : TKvDiagEdit(parent), m_link(std::make_unique<TFieldDataLink>())
{
    m_link->Control = this;
    m_link->OnDataChange = [this](TObject *) { dataChange(); };
    m_link->OnActiveChange = [this](TObject *) { updateReadOnly(); };
    m_link->OnUpdateData = [this](TObject *) { updateData(); };
    // textEdited comes from the user's input alone, so loading a record does not mark the field as
    // changed. Modify must come first, because updateData writes nothing while the link is
    // unmodified.
    connect(this, &QLineEdit::textEdited, this, [this] {
        m_link->Modify();
        updateData();
    });
    updateReadOnly();
}

TKvDBDiagEdit::~TKvDBDiagEdit() = default;

void TKvDBDiagEdit::SetDataSource(TDataSource *source)
{
    if (source == m_link->DataSource())
        return;
    m_link->SetDataSource(source);
    if (source)
        connect(source, &QObject::destroyed, this, [this] { m_link->SetDataSource(nullptr); });
    updateReadOnly();
}

void TKvDBDiagEdit::SetDataField(const QString &name)
{
    if (name != m_link->FieldName())
        m_link->SetFieldName(name);
}

void TKvDBDiagEdit::SetReadOnlyValue(bool v)
{
    m_readOnly = v;
    updateReadOnly();
}

bool TKvDBDiagEdit::IsDiagEditable() const
{
    TDataSource *source = m_link->DataSource();
    // Without a data source the editor can be used as a plain one. With a source, it also needs a
    // data set that is active.
    return m_editable && !m_readOnly && (!source || (source->DataSet() && source->DataSet()->Active()));
}

void TKvDBDiagEdit::SetEditable(bool editable)
{
    m_editable = editable;
    updateReadOnly();
}

void TKvDBDiagEdit::updateReadOnly()
{
    // The link and the widget get the same state, so the text cannot be typed into while the link
    // refuses changes.
    m_link->SetReadOnly(!IsDiagEditable());
    setReadOnly(!IsDiagEditable());
}

void TKvDBDiagEdit::dataChange()
{
    updateReadOnly();
    // While updateData is writing, a notification from the data set must not reload the text over
    // what the user has just entered.
    if (m_guard || !m_link->Field())
        return;
    m_guard = true;
    TField *f = m_link->Field();
    // Texts of older databases hold the symbol font's codes.
    setText(f->IsNull() ? QString() : SymbolCodesToUnicode(f->AsString()));
    m_guard = false;
}

void TKvDBDiagEdit::updateData()
{
    // Only what the user changed is written: a text merely shown (legacy
    // symbol codes shown converted) leaves the record as it is.
    if (m_guard || !m_link->Modified())
        return;
    TDataSet *ds = m_link->DataSet();
    TField *f = m_link->Field();
    // Once the user has edited, the whole shown text is compared and stored, so legacy symbol
    // codes in the field are replaced by their Unicode characters.
    if (!ds || !f || !ds->CanModify() || !IsDiagEditable() || f->AsString() == text())
        return;
    m_guard = true;
    // Edit or the assignment may throw; the scope guard still clears the flag, without which later
    // loads and writes would be ignored.
    const auto done = qScopeGuard([this] { m_guard = false; });
    m_link->Edit();
    f->SetAsString(text());
}

void TKvDBDiagEdit::PopupChange()
{
    TKvDiagEdit::PopupChange();
    if (m_link->Field()) {
        // The keypad's setText has bypassed the textEdited handler, so its two steps are repeated
        // here in the same order.
        m_link->Modify();
        updateData();
    }
}

void TKvDBDiagEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        m_link->Reset();
        dataChange();
        // The key is accepted and not passed on, so a surrounding dialog does not also take Escape
        // as its cancel key.
        event->accept();
        return;
    }
    TKvDiagEdit::keyPressEvent(event);
}

void TKvDBDiagEdit::focusOutEvent(QFocusEvent *event)
{
    try {
        updateData();
        m_link->UpdateRecord();
    } catch (const Exception &e) {
        // When writing fails, the text is selected and the focus requested back before the message
        // appears, so the user can correct the entry. The base handler runs in either case.
        selectAll();
        setFocus();
        MessageDlg(e.Message(), mtError, mbOK);
    }
    TKvDiagEdit::focusOutEvent(event);
}
