#include "base/database/untTransacoesBancoDados.h"

#include <algorithm>

namespace {
const QString kErroScript = QStringLiteral("Erro ao executar Script");
const QString kErroGeral = QStringLiteral("Erro ao executar Script no banco de dados.");
const QString kOK = QStringLiteral("OK");
const QString kQuebra = QStringLiteral("\r\n");

// Blank as script builders mean it: nothing but blanks and control characters.
bool ehVazio(const QString& p_Texto) {
    return std::all_of(p_Texto.cbegin(), p_Texto.cend(), [](QChar c) { return c <= u' '; });
}

// One run of a script: its result text and the server's message of the statement that failed
// belong to this run alone, so runs on other threads never see them.
class ExecucaoScript {
public:
    ExecucaoScript(TSQLConnection& p_Conexao, QString* p_Resultado)
        : FConexao(p_Conexao), FSaida(p_Resultado) {}
    ~ExecucaoScript() { desfaz(); }
    ExecucaoScript(const ExecucaoScript&) = delete;
    ExecucaoScript& operator=(const ExecucaoScript&) = delete;

    QString executa(const QString& p_Script, const std::function<void()>& p_AntesDoCommit) {
        const QStringList comandos = DivideScript(p_Script);
        iniciaTransacao();
        try {
            for (const QString& comando : comandos)
                executaComando(comando);
            if (FResultado == kOK) {
                if (p_AntesDoCommit)
                    p_AntesDoCommit();
                FConexao.Commit();
            } else
                termina(); // nothing to run
        } catch (const fb::ErroBanco& erro) {
            // A commit the server refuses (deferred DDL, a unique index over duplicates) fails
            // the whole script as well.
            if (FResultado == kOK)
                FResultado = kErroGeral;
            if (FUltimoErroScript.isEmpty())
                FUltimoErroScript = erro.mensagem();
            termina();
            throw ErroScript(erro, FResultado);
        }
        return entrega();
    }

private:
    void iniciaTransacao() {
        FOpcoes = FConexao.opcoesTransacao();
        FOpcoes.leituraConfirmada = true;
        try {
            FConexao.StartTransaction(FOpcoes);
            FIniciou = true;
        } catch (const fb::ErroBanco& erro) {
            // Not our transaction to undo: the connection may be closed or busy with another.
            FResultado += kQuebra + erro.mensagem();
            throw ErroScript(erro, entrega());
        }
    }

    void executaComando(const QString& p_Comando) {
        FResultado = kErroScript + p_Comando;
        FUltimoErroScript.clear();
        TTransacoesBancoDados::ExecutaComando(p_Comando, FConexao, FUltimoErroScript);
        // A COMMIT or ROLLBACK in the script ends the transaction: what follows runs in a new
        // one, so it is still kept or undone as a whole.
        if (!FConexao.InTransaction())
            FConexao.StartTransaction(FOpcoes);
        FResultado = kOK;
    }

    void termina() {
        FResultado += kQuebra + FUltimoErroScript;
        desfaz();
        entrega();
    }

    // The error that stopped the run matters more than a rollback the server refuses.
    void desfaz() {
        try {
            if (FIniciou && FConexao.InTransaction())
                FConexao.Rollback();
        } catch (const fb::ErroBanco&) {
        }
    }

    const QString& entrega() {
        if (FSaida)
            *FSaida = FResultado;
        return FResultado;
    }

    TSQLConnection& FConexao;
    QString* FSaida;
    fb::OpcoesTransacao FOpcoes;
    QString FResultado = kErroGeral;
    QString FUltimoErroScript;
    bool FIniciou = false;
};
} // namespace

QString SeparadorScript() {
    return QStringLiteral(" |#|@|*|");
}

QStringList DivideScript(const QString& p_Script) {
    const QString separador = SeparadorScript();
    if (!p_Script.contains(separador))
        return {p_Script};
    QStringList comandos;
    for (const QString& pedaco : p_Script.split(separador))
        if (!ehVazio(pedaco))
            comandos << pedaco;
    return comandos;
}

ErroScript::ErroScript(const fb::ErroBanco& p_Erro, const QString& p_Resultado)
    : fb::ErroBanco(p_Erro.mensagem(), p_Erro.codigo()), FResultado(p_Resultado) {}

QString TTransacoesBancoDados::TDB_ExecutaScriptNoBanco(
    const QString& AScript, TSQLConnection& p_SQLConnnection, QString* p_Resultado,
    const std::function<void()>& p_AntesDoCommit) {
    ExecucaoScript execucao(p_SQLConnnection, p_Resultado);
    return execucao.executa(AScript, p_AntesDoCommit);
}

void TTransacoesBancoDados::ExecutaComando(const QString& p_Comando,
                                           TSQLConnection& p_SQLConnection,
                                           QString& p_UltimoErroScript) {
    try {
        p_SQLConnection.ExecuteDirect(p_Comando);
    } catch (const fb::ErroBanco& erro) {
        p_UltimoErroScript = erro.mensagem();
        throw;
    }
}
