#pragma once

#include "base/app/untMemoProgresso.h"
#include "base/update/untLib_Arquivos.h"

class QPlainTextEdit;

// A page's report memo as the backup and file routines write to it: one line per call.
class TMemoRelatorio : public TMemoProgresso {
public:
    explicit TMemoRelatorio(QPlainTextEdit* p_Memo) : FMemo(p_Memo) {}
    void Adiciona(const QString& p_Linha) override;
    int QuantidadeLinhas() const override;
    void Limpa() override;

private:
    QPlainTextEdit* FMemo;
};
