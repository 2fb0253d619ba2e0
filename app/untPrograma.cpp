/*
 * Creates the application object from the command line and returns 0.
 */
#include "app/untPrograma.h"

#include <QApplication>

int ExecutaPrograma(int argc, char* argv[]) {
    QApplication aplicacao(argc, argv);
    return 0;
}
