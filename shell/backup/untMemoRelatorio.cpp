#include "shell/backup/untMemoRelatorio.h"

#include <QPlainTextEdit>
#include <QScrollBar>

void TMemoRelatorio::Adiciona(const QString& p_Linha) {
    FMemo->appendPlainText(p_Linha);
    // The latest line of a running backup stays in view.
    FMemo->verticalScrollBar()->setValue(FMemo->verticalScrollBar()->maximum());
}

int TMemoRelatorio::QuantidadeLinhas() const {
    return FMemo->document()->isEmpty() ? 0 : FMemo->document()->blockCount();
}

void TMemoRelatorio::Limpa() {
    FMemo->clear();
}
