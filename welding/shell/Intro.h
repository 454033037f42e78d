#pragma once
// The splash window shown while the program starts: borderless, centred on
// the screen, holding the product picture.
#include "platform/widgets/Forms.h"

class TIntroForm : public TForm
{
    Q_OBJECT
public:
    explicit TIntroForm(QWidget *parent = nullptr);
};

// Shows the splash for `milliseconds`, keeping the interface responsive; no
// wait at all when the environment variable TESSARO_NO_SPLASH_WAIT is set.
void WaitWithSplash(int milliseconds);
