/*
 * Handles two options that are saved at different moments. The automatic start takes effect at the
 * user's click, first in the desktop's own entry and then in the INI file, while the FTP mode
 * waits for GravaModoFTP. The mode reaches the rest of the program only through the signal, on
 * loading as well as on saving.
 */
#include "shell/app/untAbaGerais.h"

#include "base/app/untLib_Mensagem.h"
#include "shell/app/untControlesConfiguracoes.h"
#include "shell/app/untIniDiduvu.h"
#include "shell/controls/untTI_CheckBox.h"
#include "shell/platform/untInicioAutomatico.h"

#include <QCoreApplication>

namespace {
const QString kGeral = QStringLiteral("GERAL");
} // namespace

TAbaGerais::TAbaGerais(QWidget* p_Pai) : QWidget(p_Pai) {
    setObjectName(QStringLiteral("TbShtConfigGerais"));
    setAttribute(Qt::WA_StyledBackground);
    FChckbxIniciarComWindows = ControlesConfiguracoes::Caixa(
        QStringLiteral("ChckbxIniciarComWindows"), QStringLiteral("Iniciar com o Windows"),
        {16, 16, 260, 19}, this);
    FChkBxFTPModoPassivo = ControlesConfiguracoes::Caixa(
        QStringLiteral("ChkBxFTPModoPassivo"), QStringLiteral("Modo de conexão FTP Passivo"),
        {16, 44, 260, 19}, this);
    // clicked comes from the user and not from setChecked, so neither Carrega nor the undoing of a
    // refused change runs the handler again.
    connect(FChckbxIniciarComWindows, &QCheckBox::clicked, this,
            &TAbaGerais::ChckbxIniciarComWindowsClick);
}

void TAbaGerais::Carrega() {
    const bool passivo = LeBooleanoIniDiduvu(kGeral, QStringLiteral("MODO_FTP_PASSIVO"), true);
    FChkBxFTPModoPassivo->setChecked(passivo);
    // Sent on each load, even if the mode is the same as before. A receiver has to be connected
    // before Carrega to learn the stored mode.
    emit ModoFTPPassivo(passivo);
    FChckbxIniciarComWindows->setChecked(
        LeBooleanoIniDiduvu(kGeral, QStringLiteral("INICIAR_COM_WINDOWS"), false));
}

void TAbaGerais::GravaModoFTP() {
    const bool passivo = FChkBxFTPModoPassivo->isChecked();
    // Told before it is stored, so the mode is already in use for this run if writing the INI file
    // raises.
    emit ModoFTPPassivo(passivo);
    GravaBooleanoIniDiduvu(kGeral, QStringLiteral("MODO_FTP_PASSIVO"), passivo);
}

void TAbaGerais::ChckbxIniciarComWindowsClick() {
    const bool marcado = FChckbxIniciarComWindows->isChecked();
    // The entry comes before the INI file: when the desktop refuses it, the handler returns early
    // and the stored option stays unchanged.
    const bool feito = marcado ? InicioAutomatico::Grava(QCoreApplication::applicationFilePath())
                               : InicioAutomatico::Remove();
    if (!feito) {
        // The box tells what the desktop will do at the next login.
        FChckbxIniciarComWindows->setChecked(!marcado);
        MostraMensagem(0,
                       QStringLiteral("Suas credenciais do Windows não permitem configurar esta "
                                      "opção.\r\nVerifique se seu usuário do Windows é um "
                                      "Administrador\r\nou ainda, verifique o nível do Controle "
                                      "de Contas do Usuário."),
                       16);
        return;
    }
    try {
        GravaBooleanoIniDiduvu(kGeral, QStringLiteral("INICIAR_COM_WINDOWS"), marcado);
    } catch (const std::exception&) {
        // Only a refused entry is reported; the entry itself is in place.
    }
}
