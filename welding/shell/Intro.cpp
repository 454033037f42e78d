/*
 * Builds the borderless start-up window and offers a timed wait that keeps painting and timers
 * going through a local event loop.
 */
#include "welding/shell/Intro.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

TIntroForm::TIntroForm(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("IntroForm"));
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    auto *image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image1"));
    image->setAlignment(Qt::AlignCenter);
    image->setText(QStringLiteral("Tessaro"));
    layout->addWidget(image);
    // The one-pixel margins on each side leave 479 by 648 for the label.
    setFixedSize(479 + 2, 648 + 2);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void WaitWithSplash(int milliseconds)
{
    if (qEnvironmentVariableIsSet("TESSARO_NO_SPLASH_WAIT"))
        return;
    QEventLoop loop;
    // The timer has to be set before exec, which returns only when quit arrives.
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}
