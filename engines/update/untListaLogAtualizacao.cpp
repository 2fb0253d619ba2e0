/*
 * Edits the log lines and the selection, then ends each real change in alterou(), which has the
 * page repaint on the windows' thread; calls that find nothing to change return without notifying.
 */
#include "engines/update/untListaLogAtualizacao.h"

#include "base/app/untTarefa.h"

void TListaLogAtualizacao::Adiciona(const QString& p_Texto, TImagemLog p_Imagem) {
    FLinhas.push_back({p_Texto, p_Imagem});
    alterou();
}

void TListaLogAtualizacao::AbreEspacoDownload() {
    if (FLinhas.size() != 10)
        return;
    FLinhas.erase(FLinhas.begin(), FLinhas.begin() + 2);
    // The selection follows its line: index 5 becomes 3, while 0 or 1 pointed at an erased line
    // and becomes -1.
    FSelecionada = FSelecionada >= 2 ? FSelecionada - 2 : -1;
    alterou();
}

void TListaLogAtualizacao::DefineTextoUltima(const QString& p_Texto) {
    if (FLinhas.empty())
        return;
    FLinhas.back().Texto = p_Texto;
    alterou();
}

void TListaLogAtualizacao::DefineImagemUltima(TImagemLog p_Imagem) {
    if (FLinhas.empty())
        return;
    FLinhas.back().Imagem = p_Imagem;
    alterou();
}

void TListaLogAtualizacao::SelecionaUltima() {
    // On an empty list this gives -1, no selection.
    FSelecionada = Count() - 1;
    alterou();
}

void TListaLogAtualizacao::Limpa() {
    FLinhas.clear();
    FSelecionada = -1;
    alterou();
}

// The page reads the lines while the step that changed them waits.
void TListaLogAtualizacao::alterou() {
    if (OnAlteracao)
        Tarefa::NaJanela(OnAlteracao);
}
