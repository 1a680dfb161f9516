#pragma once

class QAbstractButton;
class QWidget;

// Enter and keypad Enter press the button while it has the focus, as Space
// does, without making it a default button: a default button would also
// take Enter typed into a one-line field of the same dialog.
void pressOnEnter(QAbstractButton *button);

// Alt with a key that types a character types nothing into the field: the
// user meant an access key, and one that is not there must not land as
// text. Ctrl+Alt still types (AltGr on some keyboards).
void refuseAltLetters(QWidget *field);
