#pragma once

#include "tests/support/untBancoTeste.h"

#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <memory>

// A suite folder of one product line: its connection file pointing at fresh databases of the
// local server (the user database beside the main one, when the line has one), and the
// deployment settings of the test server in a file readable by its owner only.
class PastaSuiteTeste {
public:
    explicit PastaSuiteTeste(const QString& p_Linha = QStringLiteral("NORVEL"),
                             bool p_ComBancoUsuario = true);

    // The suite folder, with its trailing separator.
    const QString& pasta() const { return FPasta; }
    const BancoTeste& principal() const { return *FPrincipal; }
    const BancoTeste* usuario() const { return FUsuario.get(); }
    const QString& arquivoImplantacao() const { return FImplantacao; }
    // Writes extra deployment settings (key, value) into the settings file.
    void defineImplantacao(const QString& p_Chave, const QString& p_Valor) const;

    // Copies the program into the folder, as an installation has it; answers its path.
    QString instalaPrograma() const;
    // The environment the installed program runs with: offscreen, these settings, and a
    // session folder of its own so its single-instance socket is private to the test.
    QProcessEnvironment ambientePrograma() const;
    const QString& pastaSessao() const { return FPastaSessao; }

private:
    QTemporaryDir FRaiz;
    QString FPasta;
    QString FImplantacao;
    QString FPastaSessao;
    std::unique_ptr<BancoTeste> FPrincipal;
    std::unique_ptr<BancoTeste> FUsuario;
};
