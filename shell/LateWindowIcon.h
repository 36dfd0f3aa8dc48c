#pragma once

class QWidget;

// Gives every window of the program its icon (the about page's pen) once
// the first window has been painted and what else was waiting is done:
// finding the reader of the icon's file has the toolkit look through its
// plugins, which would cost the start before the window shows. The desktop
// takes a window's icon whenever it comes.
class LateWindowIcon
{
public:
    // Watches 'window' (the first window shown).
    static void giveAfterFirstPaint(QWidget *window);
};
