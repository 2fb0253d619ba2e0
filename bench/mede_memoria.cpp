// The reference of bench/memoria: a bare Qt Widgets program with a tray icon and its menu,
// doing nothing else, as small as a tray program gets on this toolkit.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QPixmap imagem(32, 32);
    imagem.fill(Qt::darkCyan);
    QMenu menu;
    menu.addAction(QStringLiteral("Abrir"));
    menu.addSeparator();
    QObject::connect(menu.addAction(QStringLiteral("Sair")), &QAction::triggered, &app,
                     &QCoreApplication::quit);
    QSystemTrayIcon icone{QIcon(imagem)};
    icone.setContextMenu(&menu);
    icone.setToolTip(QStringLiteral("referência"));
    icone.show();
    return QApplication::exec();
}
