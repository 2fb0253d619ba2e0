#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QLineEdit;
class QToolButton;

// The one folder dialog of the backup destinations (title "Selecione um local para Backup").
// Tests answer it through the seam instead of the window.
namespace SeamSelecaoPasta {
// Gets the dialog's title and starting folder; answers the chosen folder, empty to cancel.
using Respondedor = std::function<QString(const QString& p_Titulo, const QString& p_Inicial)>;
void instala(Respondedor p_Respondedor);
void remove();
} // namespace SeamSelecaoPasta

// The chosen folder, or an empty text when the user cancelled.
QString JvSelectDirectoryBackup(QWidget* p_Pai, const QString& p_Inicial);

// A read-only folder edit with a browse button that asks the folder dialog and writes the
// confirmed folder into the edit.
class TDirEdit : public QWidget {
    Q_OBJECT
public:
    explicit TDirEdit(QWidget* p_Pai = nullptr);

    QString Text() const;
    void SetText(const QString& p_Texto);
    QLineEdit* Edit() const { return FEdit; }
    QToolButton* Botao() const { return FBotao; }

    // The browse button's handler.
    void ButtonClick();

private:
    QLineEdit* FEdit;
    QToolButton* FBotao;
};
