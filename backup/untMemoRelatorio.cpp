/*
 * Writes report lines to a text editor and counts or clears them.
 */
#include "backup/untMemoRelatorio.h"

#include <QPlainTextEdit>

void TMemoRelatorio::Adiciona(const QString& p_Linha) {
    FMemo->appendPlainText(p_Linha);
}

int TMemoRelatorio::QuantidadeLinhas() const {
    // Even an empty document has one block.
    return FMemo->document()->isEmpty() ? 0 : FMemo->document()->blockCount();
}

void TMemoRelatorio::Limpa() {
    FMemo->clear();
}
