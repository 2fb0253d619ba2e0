#pragma once

#include <QLabel>

class QAction;
class TBotaoMenu;

// The main window's side panel: the maker's logo, the page buttons, the support phone and the
// maker's hidden menu behind the blank label above it. A click on the phone, then a
// double-click on that label, shows the menu's "Trilha de Auditoria" until the window leaves
// its pages.
class TMenuLateral : public QWidget {
    Q_OBJECT
public:
    explicit TMenuLateral(QWidget* p_Pai = nullptr);

    // The page buttons usable or not ("Novidades" always is).
    void HabilitaBotoes(bool p_Habilita);
    // The phone's release of the hidden menu lapses.
    void EncerraLiberacao() { FLiberacaoSupervisor = false; }
    void OcultaTrilhaAuditoria();

    void LblSuporte_FoneClick() { FLiberacaoSupervisor = true; }
    void LblTipoTesteDblClick();

    // What the updates mark or read: the update terminal's badge on "Atualizações", the hidden
    // menu's label and its two modes.
    QWidget* ImgNova() const { return FImgNova; }
    QWidget* LblTipoTeste() const { return FLblTipoTeste; }
    QAction* AtualizacaoLocal() const { return FAtualizacaoLocal; }
    QAction* AtualizarPelaInternet() const { return FAtualizarPelaInternet; }

signals:
    void Configuracoes();
    void Backup();
    void Restaurar();
    void Novidades();
    void Atualizacoes();
    void UsuariosConectados();
    void TrilhaAuditoria();

private:
    TBotaoMenu* botao(const char* p_Nome, const QString& p_Legenda, const QString& p_Imagem,
                      void (TMenuLateral::*p_Sinal)());
    QWidget* criaLogo();
    QLabel* criaMarcaNova(TBotaoMenu* p_Atualizacoes);
    QLabel* criaMenuOculto();
    QLabel* criaTelefone();

    QList<TBotaoMenu*> FBotoesPagina;
    QLabel* FImgNova = nullptr;
    QLabel* FLblTipoTeste = nullptr;
    QAction* FAtualizacaoLocal = nullptr;
    QAction* FAtualizarPelaInternet = nullptr;
    QAction* FMnTrilhadeAuditoria = nullptr;
    bool FLiberacaoSupervisor = false;
};
