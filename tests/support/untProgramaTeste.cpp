/*
 * Runs the program's start-up inside the test process and lets the test watch it through the main
 * window. configura sets the deployment settings through a static call, not on one window.
 * iniciaAteOFim then shows the window and waits, and timerHide and painel find the widgets that
 * tell the outcome by object name.
 */
#include "tests/support/untProgramaTeste.h"

#include "base/app/untConfiguracaoImplantacao.h"
#include "tests/support/untBancoTeste.h"

#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QTimer>

void ProgramaTeste::configura(const QString& p_ProcessoServidor) {
    TConfiguracaoImplantacao c;
    c.SenhaAdministradorFirebird = ServidorFirebirdTeste::senhaSysdba();
    c.NomeProcessoFirebird = p_ProcessoServidor;
    TConfiguracaoImplantacao::Define(c);
}

ProgramaTeste::ProgramaTeste(int p_PausaMs) {
    principal.PausaEsperaServidorMs = p_PausaMs;
}

bool ProgramaTeste::iniciaAteOFim(int p_EsperaMs) {
    principal.show();
    // qWaitFor keeps processing events, so the start-up can go on meanwhile; false means neither
    // end came within p_EsperaMs.
    return QTest::qWaitFor([&] { return timerHide()->isActive() || !principal.isVisible(); },
                           p_EsperaMs);
}

QTimer* ProgramaTeste::timerHide() const {
    return principal.findChild<QTimer*>(QStringLiteral("TimerHide"));
}

QString ProgramaTeste::painel(const char* p_Nome) const {
    return principal.findChild<QLabel*>(QString::fromLatin1(p_Nome))->text();
}

QByteArray TodosOsArquivos(const QString& p_Pasta) {
    QByteArray tudo;
    QDirIterator it(p_Pasta, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly))
            tudo += f.readAll();
    }
    return tudo;
}
