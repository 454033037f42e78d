#pragma once
// Small stand-ins for the controls of the component packs that the windows are
// built from: a panel that shows a caption, image buttons and labels. Each
// class answers its platform class name (ClassNameOf) and is marked as a pack
// control, so that the translation of the standard controls passes it on to
// the pack's own plug-in, as the platform did.
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QString>

// The platform's panel: a frame with an optional centred caption. Designed
// panels carry their own Name as caption until it is cleared.
class TPanel : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
public:
    explicit TPanel(QWidget *parent = nullptr);
    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_caption;
};

// Image buttons of the 1stClass pack: a push button with an optional glyph.
class TfcCustomBitBtn : public QPushButton
{
    Q_OBJECT
    Q_CLASSINFO("vclPack", "1stClass")
public:
    explicit TfcCustomBitBtn(QWidget *parent = nullptr);
    // The platform names the button's text Caption.
    QString caption() const { return text(); }
    void setCaption(const QString &caption) { setText(caption); }
};

class TfcBitBtn : public TfcCustomBitBtn
{
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
public:
    explicit TfcBitBtn(QWidget *parent = nullptr) : TfcCustomBitBtn(parent) {}
};

// Labels of the 1stClass pack and of RxLib.
class TfcCustomLabel : public QLabel
{
    Q_OBJECT
    Q_CLASSINFO("vclPack", "1stClass")
public:
    explicit TfcCustomLabel(QWidget *parent = nullptr) : QLabel(parent) {}
    QString caption() const { return text(); }
    void setCaption(const QString &caption) { setText(caption); }
};

class TfcLabel : public TfcCustomLabel
{
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
public:
    explicit TfcLabel(QWidget *parent = nullptr) : TfcCustomLabel(parent) {}
};

class TRxLabel : public QLabel
{
    Q_OBJECT
    Q_CLASSINFO("vclPack", "RxLib")
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
public:
    explicit TRxLabel(QWidget *parent = nullptr) : QLabel(parent) {}
    QString caption() const { return text(); }
    void setCaption(const QString &caption) { setText(caption); }
};

// True for the controls above (and any other that declares the class info
// "vclPack"): the standard controls' translation table does not claim them.
bool IsPackControl(const QObject *object);
