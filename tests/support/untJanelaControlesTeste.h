#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QWidget>

// A shown, active window, so focus moves between its controls as on the desktop; `outro` is
// where the focus goes when a test leaves a control.
struct JanelaControlesTeste {
    QWidget widget;
    QLineEdit* outro;

    JanelaControlesTeste() : outro(new QLineEdit(&widget)) {
        widget.resize(700, 300);
        outro->setGeometry(500, 250, 100, 22);
    }
    void mostra() {
        widget.show();
        QApplication::setActiveWindow(&widget);
    }
};
