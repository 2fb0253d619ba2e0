#include "base/database/untComandoParametrizado.h"

#include "base/database/untTransacoesBancoDados.h"

#include <QScopeGuard>

namespace {
const QString kOK = QStringLiteral("OK");
const QString kErroScript = QStringLiteral("Erro ao executar Script");
const QString kErroGeral = QStringLiteral("Erro ao executar Script no banco de dados.");
const QString kQuebra = QStringLiteral("\r\n");

const QString& entrega(const QString& p_Resultado, QString* p_Saida) {
    if (p_Saida)
        *p_Saida = p_Resultado;
    return p_Resultado;
}
} // namespace

QString ExecutaComandoNoBanco(const QString& p_SQL, const TParametrosSQL& p_Parametros,
                              TSQLConnection& p_Conexao, QString* p_Resultado) {
    fb::OpcoesTransacao opcoes = p_Conexao.opcoesTransacao();
    opcoes.leituraConfirmada = true;
    try {
        p_Conexao.StartTransaction(opcoes);
    } catch (const fb::ErroBanco& erro) {
        // Not our transaction to undo: the connection may be closed or busy with another.
        throw ErroScript(erro, entrega(kErroGeral + kQuebra + erro.mensagem(), p_Resultado));
    }
    // The error that stopped the statement matters more than a rollback the server refuses.
    const auto desfaz = qScopeGuard([&] {
        try {
            p_Conexao.Rollback();
        } catch (const fb::ErroBanco&) {
        }
    });
    QString resultado = kErroScript + p_SQL;
    try {
        TSQLQuery comando(p_Conexao, p_SQL);
        for (const auto& [nome, valor] : p_Parametros)
            comando.ParamByName(nome, valor);
        comando.ExecSQL();
        resultado = kErroGeral; // a commit the server refuses fails the statement as well
        p_Conexao.Commit();
    } catch (const fb::ErroBanco& erro) {
        throw ErroScript(erro, entrega(resultado + kQuebra + erro.mensagem(), p_Resultado));
    }
    return entrega(kOK, p_Resultado);
}

QDateTime AoSegundo(const QDateTime& p_DataHora) {
    return p_DataHora.isValid() ? QDateTime(p_DataHora.date(), AoSegundo(p_DataHora.time()))
                                : p_DataHora;
}

QTime AoSegundo(const QTime& p_Hora) {
    return p_Hora.isValid() ? QTime(p_Hora.hour(), p_Hora.minute(), p_Hora.second()) : p_Hora;
}
