#pragma once

#include "base/app/untMemoProgresso.h"
#include "base/app/untTarefa.h"

#include <QString>
#include <memory>

// What long work tells and asks of whoever follows it, from whichever thread it runs on: the
// lines of its report, its error boxes, its pauses and waits (the messages every run shows go
// through the message seam, which takes them to the thread of the windows). An interactive run
// is followed on the screen; a silent one (scheduled, without windows) leaves its outcome to
// the log, the alert and the mail.
class TContextoExecucao {
public:
    virtual ~TContextoExecucao() = default;

    // Whether someone follows the run on the screen.
    virtual bool Interativo() const = 0;
    // A line of the report of a followed run.
    virtual void Relata(const QString& p_Linha) = 0;
    // A line that every run leaves in the report it was given, followed or not.
    virtual void Anota(const QString& p_Linha) = 0;
    virtual void LimpaRelatorio() = 0;
    // The report as the file routines write it; null when nobody follows the run.
    virtual TMemoProgresso* Relatorio() = 0;
    // An error the run stops at: a box for whoever follows it, nothing for a silent run.
    virtual void MostraErro(const QString& p_Texto, const QString& p_Titulo) = 0;

    void Pausa(int p_Milissegundos) const { Tarefa::Pausa(p_Milissegundos); }
};

// A report of the thread of the windows as work on another thread writes it: each change is
// handed over in order, and the lines are counted here.
class TRelatorioNaJanela : public TMemoProgresso {
public:
    // Made on the thread of the windows; p_Memo, when given, outlives the work.
    explicit TRelatorioNaJanela(TMemoProgresso* p_Memo);
    void Adiciona(const QString& p_Linha) override;
    int QuantidadeLinhas() const override { return FLinhas; }
    void Limpa() override;

private:
    TMemoProgresso* FMemo;
    int FLinhas;
};

class TContextoInterativo : public TContextoExecucao {
public:
    // p_Memo, when given, is the report on the screen.
    explicit TContextoInterativo(TMemoProgresso* p_Memo);
    bool Interativo() const override { return true; }
    void Relata(const QString& p_Linha) override;
    void Anota(const QString& p_Linha) override { Relata(p_Linha); }
    void LimpaRelatorio() override;
    TMemoProgresso* Relatorio() override;
    void MostraErro(const QString& p_Texto, const QString& p_Titulo) override;

private:
    bool FTemMemo;
    TRelatorioNaJanela FRelatorio;
};

class TContextoSilencioso : public TContextoExecucao {
public:
    // p_Memo, when given, receives only what every run leaves in it.
    explicit TContextoSilencioso(TMemoProgresso* p_Memo = nullptr);
    bool Interativo() const override { return false; }
    void Relata(const QString&) override {}
    void Anota(const QString& p_Linha) override;
    void LimpaRelatorio() override {}
    TMemoProgresso* Relatorio() override { return nullptr; }
    void MostraErro(const QString&, const QString&) override {}

private:
    TRelatorioNaJanela FRelatorio;
};

// The context of a run someone follows on the screen (p_Interativo) or of a silent one, with
// p_Memo, when given, as its report.
std::unique_ptr<TContextoExecucao> ContextoDe(bool p_Interativo, TMemoProgresso* p_Memo = nullptr);
