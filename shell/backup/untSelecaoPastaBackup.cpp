/*
 * Asks for a folder through the system dialog, or through a replacement answer function when one
 * is installed, and keeps the result in a read-only edit. The browse button passes the edit's
 * current text as the starting folder. The answer function is one for the whole process and is
 * looked up on each request, so installing or removing it takes effect at the next click.
 */
#include "shell/backup/untSelecaoPastaBackup.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

namespace {
SeamSelecaoPasta::Respondedor& respondedor() {
    // Built at the first call, so it exists whichever caller comes first.
    static SeamSelecaoPasta::Respondedor r;
    return r;
}
} // namespace

namespace SeamSelecaoPasta {
void instala(Respondedor p_Respondedor) {
    respondedor() = std::move(p_Respondedor);
}
void remove() {
    respondedor() = nullptr;
}
} // namespace SeamSelecaoPasta

QString JvSelectDirectoryBackup(QWidget* p_Pai, const QString& p_Inicial) {
    const QString titulo = QStringLiteral("Selecione um local para Backup");
    if (respondedor())
        return respondedor()(titulo, p_Inicial);
    return QFileDialog::getExistingDirectory(p_Pai, titulo, p_Inicial);
}

TDirEdit::TDirEdit(QWidget* p_Pai) : QWidget(p_Pai) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FEdit = new QLineEdit(this);
    FEdit->setObjectName(QStringLiteral("Edit"));
    FEdit->setReadOnly(true);
    FBotao = new QToolButton(this);
    FBotao->setObjectName(QStringLiteral("BtnProcurar"));
    FBotao->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    FBotao->setCursor(Qt::PointingHandCursor);
    layout->addWidget(FEdit, 1);
    layout->addWidget(FBotao);
    setFocusProxy(FEdit);
    connect(FBotao, &QToolButton::clicked, this, &TDirEdit::ButtonClick);
}

QString TDirEdit::Text() const {
    return FEdit->text();
}

void TDirEdit::SetText(const QString& p_Texto) {
    FEdit->setText(p_Texto);
    // Shows the beginning of a path longer than the edit, not its tail.
    FEdit->setCursorPosition(0);
}

void TDirEdit::ButtonClick() {
    const QString pasta = JvSelectDirectoryBackup(window(), Text());
    // A cancelled dialog answers an empty text, and the folder already shown stays.
    if (!pasta.isEmpty())
        SetText(pasta);
}
