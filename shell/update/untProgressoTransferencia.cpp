/*
 * Shows a transfer's progress in a bar, a status label and the window title. Liga hooks the FTP
 * client's callbacks, which then run as begin, work and end: begin sets the scale, work updates
 * speed and percentage, and end puts the title back.
 */
#include "shell/update/untProgressoTransferencia.h"

#include "base/app/untRelogio.h"
#include "base/app/untTarefa.h"
#include "engines/update/untClienteFtp.h"

#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <limits>

TProgressoTransferencia::TProgressoTransferencia(QProgressBar* p_Gauge, QLabel* p_Status)
    : GgAtualizacao(p_Gauge), STxtKBPS(p_Status) {}

void TProgressoTransferencia::Liga(TClienteFtp& p_IdFTPMIRAX) {
    // The client tells on the thread of the request, a worker's: the page is shown here.
    p_IdFTPMIRAX.OnStatus = [this](const QString& p_Texto) {
        Tarefa::NaJanela([&] { IdFTPMIRAXStatus(p_Texto); });
    };
    p_IdFTPMIRAX.OnWorkBegin = [this](TModoTransferencia, qint64 p_Tamanho) {
        Tarefa::NaJanela([&] { IdFTPMIRAXWorkBegin(p_Tamanho); });
    };
    p_IdFTPMIRAX.OnWork = [this](TModoTransferencia, qint64 p_Bytes) {
        Tarefa::NaJanela([&] { IdFTPMIRAXWork(p_Bytes); });
    };
    p_IdFTPMIRAX.OnWorkEnd = [this](TModoTransferencia) {
        Tarefa::NaJanela([&] { IdFTPMIRAXWorkEnd(); });
    };
}

void TProgressoTransferencia::LimpaProgresso() {
    GgAtualizacao->setValue(0);
    STxtKBPS->clear();
    RestauraTitulo();
}

void TProgressoTransferencia::DefineStatus(const QString& p_Texto) {
    STxtKBPS->setText(p_Texto);
    STxtKBPS->repaint();
}

void TProgressoTransferencia::RestauraTitulo() {
    // Does nothing unless a transfer has changed the title, so it may be called repeatedly.
    if (FJanelaTitulo)
        FJanelaTitulo->setWindowTitle(FTitulo);
    FJanelaTitulo.clear();
}

void TProgressoTransferencia::IdFTPMIRAXStatus(const QString& p_Texto) {
    DefineStatus(p_Texto);
}

void TProgressoTransferencia::IdFTPMIRAXWorkBegin(qint64 p_TamanhoAnunciado) {
    gv_StartTime = Relogio::agora();
    FVelocidade = 0;
    // Falls back on the expected byte count when the server announces no size.
    const qint64 maximo = p_TamanhoAnunciado > 0 ? p_TamanhoAnunciado : gv_BytesToTransfer;
    // QProgressBar counts in int. A file of 3000000000 bytes exceeds 2147483647, so it is counted
    // in KB, with a maximum of 2929687.
    FEscala = maximo > std::numeric_limits<int>::max() ? 1024 : 1;
    GgAtualizacao->setValue(0);
    GgAtualizacao->setMaximum(static_cast<int>(maximo / FEscala));
}

void TProgressoTransferencia::IdFTPMIRAXWork(qint64 p_Bytes) {
    const double decorrido = gv_StartTime.msecsTo(Relogio::agora()) / 1000.0;
    // With no time elapsed the last speed stays, which avoids a division by zero. 1048576 bytes in
    // 2 seconds give 512 KB/s.
    if (decorrido > 0)
        FVelocidade = p_Bytes / 1024.0 / decorrido;
    DefineStatus(QLocale().toString(FVelocidade, 'f', 2) + QStringLiteral(" KB/s"));
    const int maximo = GgAtualizacao->maximum();
    const int valor = static_cast<int>(qMin<qint64>(p_Bytes / FEscala, maximo));
    GgAtualizacao->setValue(valor);
    QWidget* janela = GgAtualizacao->window();
    // Saved once per transfer; later calls would otherwise store the percentage as the original
    // title.
    if (!FJanelaTitulo) {
        FJanelaTitulo = janela;
        FTitulo = janela->windowTitle();
    }
    // Multiplied as qint64, because an int would overflow above 21474836.
    const qint64 percentual = maximo > 0 ? qint64(valor) * 100 / maximo : 0;
    janela->setWindowTitle(QString::number(percentual) + QStringLiteral("% MIRAX Update"));
}

void TProgressoTransferencia::IdFTPMIRAXWorkEnd() {
    DefineStatus(QStringLiteral("Transferência concluída"));
    // Cleared so that this count cannot serve as the size of the next transfer.
    gv_BytesToTransfer = 0;
    FVelocidade = 0;
    RestauraTitulo();
}
