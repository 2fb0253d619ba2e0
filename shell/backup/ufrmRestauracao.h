#pragma once

#include "base/app/untTarefa.h"
#include "engines/restore/untSuiteRestauracao.h"

#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;

// Content of the page "Restaurar": the restore points of the main database (newest first,
// verified ones marked, filtered by kind), the folder of the new file, "Restaurar em novo
// arquivo" and, once a restore was counted, "Colocar no lugar do banco atual" behind the
// technician's password of the day. The work runs on a worker thread with attachments of its
// own; its lines and gauge reach the page through queued calls, so the window never waits, and
// its end comes back on the page's thread.
class TPaginaRestauracao : public QWidget {
    Q_OBJECT
public:
    // p_Motor: the full backup engine whose folders hold the points, none before the start-up
    // made it. p_Trabalhando: the window's controls held off (false) while the work runs, and
    // given back (true).
    TPaginaRestauracao(std::function<const TBackUp*()> p_Motor,
                       std::function<void(bool)> p_Trabalhando, QWidget* p_Pai = nullptr);
    ~TPaginaRestauracao() override;

    // Reads the points again (and finishes a put in place a kill interrupted). Database errors
    // reach the caller.
    void Abre();
    bool Trabalhando() const;

    void BtnRestaurarClick();
    void BtnCancelarClick();
    void BtnColocarNoLugarClick();

private:
    void mostraPontos();
    void linha(const QString& p_Linha);
    void progresso(int p_Percentual);
    void habilita(bool p_Livre);
    void aoRestaurar(const TResultadoRestauracao& p_Resultado, const QString& p_Destino);
    void aoColocar(const TParametrosColocacao& p_Parametros,
                   const TResultadoColocacao& p_Resultado);
    // p_Trabalho on a worker, then p_AoTerminar here.
    void inicia(std::function<void()> p_Trabalho, std::function<void()> p_AoTerminar);

    std::function<const TBackUp*()> FMotor;
    std::function<void(bool)> FTrabalhando;
    std::optional<TSuiteRestauracao> FSuite;
    QString FRestaurado; // the last new file counted
    std::atomic<bool> FCancelar{false};
    std::unique_ptr<Tarefa::TEmAndamento<void>> FTrabalho;
    QComboBox* FCmbFiltro;
    QTreeWidget* FLstPontos;
    QLineEdit* FEdtPasta;
    QLineEdit* FEdtSenha;
    QPushButton* FBtnRestaurar;
    QPushButton* FBtnCancelar;
    QPushButton* FBtnColocarNoLugar;
    QProgressBar* FPgrRestauracao;
    QPlainTextEdit* FMmRestauracao;
};
