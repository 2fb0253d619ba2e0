#include "tests/support/untImplantacaoTeste.h"

#include "base/app/untConfiguracaoImplantacao.h"

#include <QFile>
#include <QTemporaryDir>
#include <stdexcept>

void CarregaImplantacaoTeste(const QByteArray& p_Linhas) {
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath(QStringLiteral("implantacao.ini"));
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write("[IMPLANTACAO]\r\n" + p_Linhas) < 0 ||
        !arquivo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw std::runtime_error("não foi possível gravar as configurações de implantação");
    arquivo.close();
    TConfiguracaoImplantacao::Carrega(caminho);
}
