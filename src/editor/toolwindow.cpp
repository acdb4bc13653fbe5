#include "toolwindow.h"

#include <QGuiApplication>
#include <QWidget>

#if QT_CONFIG(xcb)
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#endif

void tieToProgramWindows(QWidget& window) {
#if QT_CONFIG(xcb)
    // Other platforms may answer for X11 too (offscreen does) without a
    // connection to an X server.
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || QGuiApplication::platformName() != QLatin1String("xcb") || !window.isVisible())
        return;
    xcb_connection_t* connection = x11->connection();
    if (!connection)
        return;
    const auto id = static_cast<xcb_window_t>(window.winId());
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(connection, xcb_query_tree(connection, id), nullptr);
    if (!tree)
        return;
    // "Transient for the root window": the convention (older than EWMH) by
    // which a window belongs to its whole group, which Openbox, KWin, Mutter
    // and Xfwm follow.
    const xcb_window_t root = tree->root;
    std::free(tree);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_TRANSIENT_FOR,
                        XCB_ATOM_WINDOW, 32, 1, &root);
    xcb_flush(connection);
#else
    (void)window;
#endif
}
