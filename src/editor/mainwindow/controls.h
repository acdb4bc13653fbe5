#pragma once

// Small helpers that the main window's panels build their controls with.

#include <QLabel>
#include <QLatin1String>
#include <QRect>
#include <QWidget>

#include <algorithm>

namespace mainwindow {

// Controls inside a group box stand below its caption.
constexpr int captionHeight = 18;

template <class W> W* named(W* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

inline QLabel* makeLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = named(new QLabel(text, parent), name);
    label->adjustSize();
    return label;
}

// Design geometry, widened where the platform's text needs more room.
inline QRect fit(QWidget* widget, int x, int y, int w, int h) {
    return QRect(x, y, std::max(w, widget->sizeHint().width()), h);
}

} // namespace mainwindow
