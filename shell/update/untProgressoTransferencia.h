#pragma once

#include <QDateTime>
#include <QPointer>
#include <QString>

class QLabel;
class QProgressBar;
class QWidget;
class TClienteFtp;

// The progress of the update server's transfers on the Updates page: the client's status text,
// the gauge, the speed in KB/s and the percentage in the window's title, which gets its own
// text back when the transfer ends or the progress is cleared.
class TProgressoTransferencia {
public:
    TProgressoTransferencia(QProgressBar* p_Gauge, QLabel* p_Status);

    // The client's progress events come here from now on.
    void Liga(TClienteFtp& p_IdFTPMIRAX);

    // Expected size of the next transfer, for a server that announces none.
    quint32 gv_BytesToTransfer = 0;

    // Gauge to 0, status text empty, the title back.
    void LimpaProgresso();
    void DefineStatus(const QString& p_Texto);
    void RestauraTitulo();

    void IdFTPMIRAXStatus(const QString& p_Texto);
    void IdFTPMIRAXWorkBegin(qint64 p_TamanhoAnunciado);
    void IdFTPMIRAXWork(qint64 p_Bytes);
    void IdFTPMIRAXWorkEnd();

    double Velocidade() const { return FVelocidade; }

private:
    QPointer<QProgressBar> GgAtualizacao;
    QPointer<QLabel> STxtKBPS;
    QDateTime gv_StartTime;
    double FVelocidade = 0;
    // Gauges count in int: a transfer beyond that counts in KB.
    int FEscala = 1;
    // The title the window had before a transfer put its percentage there.
    QPointer<QWidget> FJanelaTitulo;
    QString FTitulo;
};
