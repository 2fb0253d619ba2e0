/*
 * Runs a program to its end under a time limit and puts the outcome into words for the reports.
 * ExecutaEAguarda passes the work to Tarefa::Aguarda, where executaAteOFim starts the child and
 * polls it, calling the notice between polls. The loop records how the child ended in separate
 * flags of TResultadoComando, which Sucesso combines and Motivo translates.
 */
#include "engines/backup/untComandoIncremental.h"

#include "base/app/untTarefa.h"

#include <QElapsedTimer>
#include <QProcess>

namespace {
// Milliseconds per wait; the limit and the notice are checked only between waits, so either can be
// late by about this much.
constexpr int kPassoEspera = 250;
constexpr qsizetype kTamanhoSaida = 2000;
} // namespace

QString TResultadoComando::Motivo(const QString& p_Nome) const {
    if (Sucesso())
        return QString();
    QString motivo;
    // The order of the tests matters: a program that did not start or was killed at the limit also
    // has Normal false, and would otherwise be reported as merely interrupted.
    if (!Iniciado)
        motivo = QStringLiteral("Não foi possível executar %1: %2").arg(p_Nome, Erro);
    else if (TempoEsgotado)
        motivo = QStringLiteral("%1 não terminou no tempo limite e foi encerrado.").arg(p_Nome);
    else if (!Normal)
        motivo = QStringLiteral("%1 foi interrompido antes de terminar.").arg(p_Nome);
    else
        motivo = QStringLiteral("%1 terminou com o código %2.").arg(p_Nome).arg(Codigo);
    const QString saida = Saida.trimmed();
    // Only the last 2000 characters of the output are appended, so a long run still shows how it
    // ended.
    if (!saida.isEmpty())
        motivo += QStringLiteral("\r\n") + saida.right(kTamanhoSaida);
    return motivo;
}

namespace {
// The child waited for on the calling thread, in steps that check the limit and the notice.
TResultadoComando executaAteOFim(const QString& p_Programa, const QStringList& p_Argumentos,
                                 const QString& p_Pasta, const QProcessEnvironment& p_Ambiente,
                                 qint64 p_Limite, qint64 p_Aviso,
                                 const std::function<void()>& p_AoAguardar) {
    TResultadoComando resultado;
    QProcess processo;
    processo.setProgram(p_Programa);
    processo.setArguments(p_Argumentos);
    processo.setWorkingDirectory(p_Pasta);
    processo.setProcessEnvironment(p_Ambiente);
    processo.setProcessChannelMode(QProcess::MergedChannels);
    // A child that asks for input reads end of file at once instead of waiting for an answer until
    // the limit.
    processo.setStandardInputFile(QProcess::nullDevice());
    processo.start();
    // On failure the other fields keep their defaults, so Iniciado is false and Codigo is -1.
    if (!processo.waitForStarted()) {
        resultado.Erro = processo.errorString();
        return resultado;
    }
    resultado.Iniciado = true;

    QElapsedTimer total;
    QElapsedTimer desdeAviso;
    total.start();
    desdeAviso.start();
    // waitForFinished also returns false for a process that is no longer running, so the state is
    // tested first; without that the loop could go on after the child ended.
    while (processo.state() != QProcess::NotRunning && !processo.waitForFinished(kPassoEspera)) {
        // The flag makes the kill happen once; the loop then continues until the child is really
        // gone. The run counts as timed out from here on, whatever exit code follows.
        if (total.elapsed() >= p_Limite && !resultado.TempoEsgotado) {
            resultado.TempoEsgotado = true;
            processo.kill();
        }
        if (desdeAviso.elapsed() > p_Aviso) {
            // Restarted before the call, so the time the notice takes counts towards the next
            // interval. A slow notice also delays the check of the limit.
            desdeAviso.restart();
            p_AoAguardar();
        }
    }
    resultado.Normal = processo.exitStatus() == QProcess::NormalExit;
    resultado.Codigo = processo.exitCode();
    resultado.Saida = QString::fromLocal8Bit(processo.readAll());
    return resultado;
}
} // namespace

TResultadoComando ExecutaEAguarda(const QString& p_Programa, const QStringList& p_Argumentos,
                                  const QString& p_Pasta, const QProcessEnvironment& p_Ambiente,
                                  qint64 p_Limite, qint64 p_Aviso,
                                  const std::function<void()>& p_AoAguardar) {
    // The process is created, polled and destroyed inside this one call, hence on a single thread.
    // Capturing by reference relies on Aguarda returning only once the result is there.
    return Tarefa::Aguarda([&] {
        return executaAteOFim(p_Programa, p_Argumentos, p_Pasta, p_Ambiente, p_Limite, p_Aviso,
                              p_AoAguardar);
    });
}
