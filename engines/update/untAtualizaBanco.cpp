// The database update: the version walk, one script per version, one transaction per part.

#include "engines/update/untAtualizaBanco.h"

#include "base/app/untLib_Funcoes.h"
#include "base/app/untLib_Mensagem.h"
#include "base/database/untTabelaPropria.h"
#include "base/database/untTransacoesBancoDados.h"
#include "base/platform/untIniFile.h"
#include "base/update/untLib_Arquivos.h"
#include "base/update/untVersao.h"
#include "engines/update/untArquivoIniServidor.h"
#include "engines/update/untAtualizacaoAssinada.h"
#include "engines/update/untClienteFtp.h"
#include "engines/update/untConexoesAtualizacao.h"
#include "engines/update/untMIRAXUpdate.h"
#include "engines/update/untRegrasAtualizacao.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <functional>
#include <stdexcept>

namespace {
// Bounds on what one script can hold: Partes counts no further than this, and Linhas reads no line
// of a part beyond the next limit.
constexpr int kPartesMaximas = 100;
constexpr int kLinhasMaximas = 1500;
// The Windows profile functions cut a value here; this reader does not.
constexpr int kLimitePerfil = 2047;
// No real walk comes near it; a target the walk cannot meet stops before.
constexpr int kPassosMaximos = 1000;

// The SQL texts in this file spell the table name out, so a change here must be made in them too.
const QString kTabelaProgresso = QStringLiteral("UC_ATUALIZACAO_BANCO");
const QString kCriaTabelaProgresso =
    QStringLiteral("CREATE TABLE UC_ATUALIZACAO_BANCO (\n"
                   "    VERSAO VARCHAR(40) NOT NULL,\n"
                   "    PARTE  INTEGER NOT NULL,\n"
                   "    CONSTRAINT PK_UC_ATUALIZACAO_BANCO PRIMARY KEY (VERSAO))");
const QString kTextoFalhaParte =
    QStringLiteral("Não foi possível atualizar o banco de dados. Verifique se existem usuários\r"
                   "conectados no sistema. Entre em contato com o suporte da QUORVANTE e informe  "
                   "a\rmensagem de erro abaixo:\r\r");

// Blanks around the number are accepted, but empty text is not a number and raises. ProximaVersao
// relies on that to refuse a version with a part missing.
int numero(const QString& p_Texto) {
    bool ok = false;
    const int valor = p_Texto.trimmed().toInt(&ok);
    if (!ok)
        throw std::invalid_argument(
            QStringLiteral("\"%1\" não é um número de versão.").arg(p_Texto).toStdString());
    return valor;
}

// Logs the text and shows it to the user. Callers then return false, which ends the update without
// a second message.
void falha(const QString& p_Texto) {
    GravaLog(p_Texto);
    MensagemSistema(p_Texto, IconeSistema::Erro, QStringLiteral("MIRAX"));
}

// The walk stops rather than go where the version rules lose the order.
bool semOrdem(const QString& p_Versao, const QString& p_Referencia, const QString& p_Parada) {
    falha(QStringLiteral("As regras de versão não ordenam a versão %1 do banco de dados depois da "
                         "versão %2: a atualização parou na versão %3.")
              .arg(p_Versao, p_Referencia, p_Parada));
    // The result is fixed so that caminha can report and stop in a single return.
    return false;
}

// Held in a function-local static, built on first use, so it does not depend on the order in which
// globals are initialised. It stays empty until a hook is installed.
SeamAtualizaBanco::Gancho& gancho() {
    static SeamAtualizaBanco::Gancho instalado;
    return instalado;
}

void chamaGancho(SeamAtualizaBanco::Etapa p_Etapa, const QString& p_Versao, int p_Parte) {
    if (gancho())
        gancho()(p_Etapa, p_Versao, p_Parte);
}

// The parts of one script file, each a list of lines, read whole.
class TScriptVersao {
public:
    // The whole section is read once and the later lookups use the hash. Keys are stored in upper
    // case to match what chave builds, so "s1_1" in the file is found as "S1_1". A section with no
    // values simply gives zero parts.
    TScriptVersao(const QString& p_Arquivo, const QString& p_Versao) : FVersao(p_Versao) {
        for (auto& [chave, valor] : TIniFile(p_Arquivo).ReadSectionValues(p_Versao))
            FValores.insert(chave.toUpper(), std::move(valor));
    }

    // Parts 1, 2, ... whose first line exists, up to the first gap.
    int Partes() const {
        // With S1_1, S2_1 and S4_1 present the answer is 2: part 3 has no first line, so part 4 is
        // not reached.
        int n = 0;
        while (n < kPartesMaximas && FValores.contains(chave(n + 1, 1)))
            ++n;
        return n;
    }

    // Lines 1, 2, ... of the part up to the first missing one.
    QStringList Linhas(int p_Parte) const {
        // Numbering must be unbroken here too: S2_1, S2_2 and S2_4 give two lines.
        QStringList linhas;
        for (int j = 1; j <= kLinhasMaximas; ++j) {
            const auto valor = FValores.constFind(chave(p_Parte, j));
            if (valor == FValores.cend())
                break;
            // An overlong line is noted in the log and still used in full.
            if (valor->size() > kLimitePerfil)
                GravaLog(QStringLiteral("Script %1: a linha %2 tem %3 caracteres (lida inteira).")
                             .arg(FVersao, chave(p_Parte, j))
                             .arg(valor->size()));
            linhas << *valor;
        }
        return linhas;
    }

private:
    static QString chave(int p_Parte, int p_Linha) {
        return QStringLiteral("S%1_%2").arg(p_Parte).arg(p_Linha);
    }

    QString FVersao;
    QHash<QString, QString> FValores;
};

// The version VERSAOBD holds, read on the open connection; empty without a row.
QString versaoRegistrada(TSQLConnection& p_Conexao) {
    TSQLQuery consulta(p_Conexao, QStringLiteral("SELECT VERSAOBANCO FROM VERSAOBD"));
    consulta.Open();
    return consulta.Eof()
               ? QString()
               : consulta.FieldByName(QStringLiteral("VERSAOBANCO")).toString().trimmed();
}

// One run of the database update, made for a single call. Executa reads the state, finishes a
// half-applied version and hands over to caminha, which picks each next version. For each one
// aplica gets the script, aplicaScript goes through its parts, and aplicaParte commits a part with
// its stamp and record. False from any of them stops the run, and what was committed before stays.
class TAtualizacaoBanco {
public:
    TAtualizacaoBanco(TMIRAXUpdate& p_Objeto, TClienteFtp& p_Ftp, TListaLogAtualizacao& p_Log,
                      bool p_Local, quint32& p_Bytes)
        : FObjeto(p_Objeto), FFtp(p_Ftp), FLog(p_Log), FLocal(p_Local), FBytes(p_Bytes) {}

    bool Executa() {
        const QString alvo = FObjeto.FVERSAOBANCOINTERNET.trimmed();
        QString atual;
        TProgressoAtualizacaoBanco pendente;
        if (!leEstado(atual, pendente))
            return false;
        // Both versions are checked before any script runs, since the walk depends on comparing
        // them.
        if (!EhVersaoValida(atual) || !EhVersaoValida(alvo)) {
            falha(QStringLiteral("Versões inválidas para a atualização do banco de dados: "
                                 "instalada \"%1\", publicada \"%2\".")
                      .arg(atual, alvo));
            return false;
        }
        // Each part stamps VERSAOBD, so a half-applied version is already the registered one and
        // the walk alone would skip its remaining parts. A record of 1.4.28 with part 2 resumes at
        // part 3; a record for another version is ignored.
        if (pendente.Versao == atual && !aplica(atual, pendente.UltimaParte + 1))
            return false;
        return caminha(atual, alvo);
    }

private:
    // One version after the other from p_Atual until the target, each a step the version rules
    // order after the one before it.
    bool caminha(QString p_Atual, const QString& p_Alvo) {
        // The result describes the second argument relative to the first: Posterior means the
        // target comes after the installed version, the one case that goes on to the loop.
        switch (OrdemVersao(p_Atual, p_Alvo)) {
        case TOrdemVersao::Igual:
            return true;
        case TOrdemVersao::Anterior:
            falha(QStringLiteral("A versão publicada do banco de dados (%1) é anterior à "
                                 "instalada (%2): nada foi aplicado.")
                      .arg(p_Alvo, p_Atual));
            return false;
        case TOrdemVersao::SemOrdem:
            return semOrdem(p_Alvo, p_Atual, p_Atual);
        case TOrdemVersao::Posterior:
            break;
        }
        // The checks come before aplica, so a refusal leaves the database at p_Atual. From 1.4.98
        // to a target of 1.5.00 the walk applies 1.4.99 and then 1.5.00, where it ends.
        for (int passos = 0;; ++passos) {
            QString proxima;
            try {
                proxima = ProximaVersao(p_Atual);
            } catch (const std::invalid_argument& e) {
                falha(QString::fromUtf8(e.what()));
                return false;
            }
            // A step that does not move forward under the version rules could keep the walk from
            // ever ending.
            if (OrdemVersao(p_Atual, proxima) != TOrdemVersao::Posterior)
                return semOrdem(proxima, p_Atual, p_Atual);
            const TOrdemVersao falta = OrdemVersao(proxima, p_Alvo);
            if (falta == TOrdemVersao::SemOrdem)
                return semOrdem(p_Alvo, proxima, p_Atual);
            // The next step would pass the target without meeting it, so the walk stops before
            // applying a version beyond the published one.
            if (falta == TOrdemVersao::Anterior) {
                falha(QStringLiteral("A versão %1 do banco de dados não é alcançada a partir da "
                                     "versão %2: a atualização parou na versão %2.")
                          .arg(p_Alvo, p_Atual));
                return false;
            }
            // passos equals the number of versions already applied by this loop, so at most 1000
            // are applied in one walk.
            if (passos >= kPassosMaximos) {
                falha(QStringLiteral("A atualização do banco de dados parou na versão %1 depois de "
                                     "%2 versões, antes de chegar à versão %3.")
                          .arg(p_Atual)
                          .arg(kPassosMaximos)
                          .arg(p_Alvo));
                return false;
            }
            // A version reached by the walk starts at its first part; resuming in the middle
            // happens in Executa alone.
            if (!aplica(proxima, 1))
                return false;
            if (falta == TOrdemVersao::Igual)
                return true;
            p_Atual = proxima;
        }
    }

    // The version VERSAOBD holds and the version an earlier run left half-applied.
    bool leEstado(QString& p_Versao, TProgressoAtualizacaoBanco& p_Pendente) {
        try {
            TSQLConnection& conexao = ConexoesAtualizacao::Principal();
            const TAberturaConexao abre(conexao, TAberturaConexao::Nova);
            TSQLQuery consulta(conexao, QStringLiteral("SELECT COUNT(*) AS N FROM VERSAOBD"));
            consulta.Open();
            // The stamp is an UPDATE, which would change nothing in an empty table, so the update
            // is refused before any script runs.
            if (consulta.FieldByName(QStringLiteral("N")).toInt() == 0) {
                falha(QStringLiteral("A tabela VERSAOBD não tem registro: a versão do banco de "
                                     "dados não pode ser registrada e nada foi aplicado."));
                return false;
            }
            consulta.Close();
            p_Versao = versaoRegistrada(conexao);
            // The progress table must exist before the first part, because Grava inserts into it
            // inside that part's transaction.
            TProgressoAtualizacaoBanco::GaranteTabela(conexao);
            p_Pendente = TProgressoAtualizacaoBanco::Le(conexao);
            return true;
        } catch (const fb::ErroBanco& e) {
            falha(kTextoFalhaParte + e.mensagem());
            return false;
        }
    }

    QString rotulo(const QString& p_Versao) const {
        return p_Versao + QStringLiteral(" - Banco de Dados: ") + FObjeto.FSISTEMA;
    }

    // The script of the version in the download folder; false when it is not there.
    bool obtemScript(const QString& p_Versao, const QString& p_Local, const QString& p_Arquivo) {
        // In local mode nothing is downloaded: a missing script ends the walk. The file found is
        // still checked against the manifest, under its server folder and name, before it is used.
        if (FLocal) {
            if (QFileInfo(p_Local).isFile())
                return conferido([&] {
                    AtualizacaoAssinada::Confere(FObjeto.FMANIFESTO.get(), FObjeto.FPASTA_FTP,
                                                 p_Arquivo, p_Local);
                });
            falha(QStringLiteral("O script %1 da versão %2 não está na pasta %3: a atualização "
                                 "parou antes dela.")
                      .arg(p_Arquivo, p_Versao, FObjeto.FPASTA_UPDATE));
            return false;
        }
        // Connecting is left until a script is really needed, so a run with nothing to apply opens
        // no connection from here.
        if (!FFtp.Connected())
            FFtp.Connect();
        FLog.AbreEspacoDownload();
        FFtp.ChangeDir(FObjeto.FPASTA_FTP);
        FLog.Adiciona(QStringLiteral("Baixando atualização ") + rotulo(p_Versao));
        const qint64 tamanho = FFtp.Size(p_Arquivo);
        // The caller's counter is 32 bits wide: a larger size is capped at 4294967295, and an
        // unknown or zero size becomes 1, so the value set here is not zero.
        FBytes = tamanho > 0 ? static_cast<quint32>(qMin<qint64>(tamanho, 0xFFFFFFFF)) : 1;
        CriaPasta(FObjeto.FPASTA_UPDATE);
        if (!conferido([&] {
                AtualizacaoAssinada::Baixa(FFtp, FObjeto.FMANIFESTO.get(), FObjeto.FPASTA_FTP,
                                           p_Arquivo, p_Local);
            }))
            return false;
        // Reached after the download has been accepted, so a refused script is not marked as done
        // in the log.
        FLog.DefineImagemUltima(TImagemLog::Concluido);
        return true;
    }

    // A script the signed manifest refuses stops the walk before any part of it runs.
    static bool conferido(const std::function<void()>& p_Obtencao) {
        // Only a refusal becomes false here; other errors, such as those of the transfer, go on to
        // the caller.
        try {
            p_Obtencao();
            return true;
        } catch (const ErroArquivoRecusado& e) {
            falha(e.Texto());
            return false;
        }
    }

    // Applies the version from part p_Desde on; true when all its parts are committed.
    bool aplica(const QString& p_Versao, int p_Desde) {
        const QString arquivo = NomeScriptVersao(FObjeto.FNOME_SCRIPT_FTP, p_Versao);
        // The two are joined without a separator, so FPASTA_UPDATE must already end in one.
        const QString local = FObjeto.FPASTA_UPDATE + arquivo;
        if (!obtemScript(p_Versao, local, arquivo))
            return false;
        bool concluida = false;
        try {
            concluida = aplicaScript(p_Versao, p_Desde, local);
        } catch (...) {
            QFile::remove(local);
            throw;
        }
        // A local script stays for the retry; a downloaded one is fetched again.
        if (concluida || !FLocal)
            QFile::remove(local);
        return concluida;
    }

    bool aplicaScript(const QString& p_Versao, int p_Desde, const QString& p_Local) {
        // Must come after obtemScript has checked the file and before TScriptVersao reads it.
        PreparaIniServidor(p_Local);
        const TScriptVersao script(p_Local, p_Versao);
        const int partes = script.Partes();
        TSQLConnection& conexao = ConexoesAtualizacao::Principal();
        // One connection serves all parts of this script, while each part has its own transaction.
        const TAberturaConexao abre(conexao, TAberturaConexao::Nova);
        // p_Desde is 1 for a new version and the part after the record for a resumed one: with
        // three parts and a record of 2, part 3 alone runs.
        for (int i = p_Desde; i <= partes; ++i) {
            chamaGancho(SeamAtualizaBanco::Etapa::AntesDaParte, p_Versao, i);
            const QStringList linhas = script.Linhas(i);
            const QString texto = QStringLiteral("Aplicando atualização ") + rotulo(p_Versao) +
                                  QStringLiteral(" (Atualização %1 de %2)").arg(i).arg(partes);
            // A version has one entry in the log list: the first part applied adds it, and later
            // parts rewrite its text.
            if (i == p_Desde)
                FLog.Adiciona(texto);
            else
                FLog.DefineTextoUltima(texto);
            FLog.DefineImagemUltima(TImagemLog::Executando);
            // The parts before this one stay committed, and their progress record lets the next
            // run continue from here.
            if (!aplicaParte(conexao, linhas, TProgressoAtualizacaoBanco{p_Versao, i}, partes))
                return false;
            FLog.DefineImagemUltima(TImagemLog::Concluido);
            // Written after every committed part, not just the last, because VERSAOBD also holds
            // the new version from the first part on.
            FObjeto.GravaVersaoCliente(FObjeto.FTAG_BD_AQUIVOCLIENTE, p_Versao);
        }
        // A resumed version whose script no longer has the parts after the record is done.
        if (p_Desde > partes)
            TProgressoAtualizacaoBanco::Remove(conexao);
        return true;
    }

    // The part, its version stamp and its progress record in one transaction: the last part
    // leaves no record, so a finished version is never taken for a half-applied one.
    static bool aplicaParte(TSQLConnection& p_Conexao, const QStringList& p_Linhas,
                            const TProgressoAtualizacaoBanco& p_Progresso, int p_Partes) {
        const QString& versao = p_Progresso.Versao;
        const int parte = p_Progresso.UltimaParte;
        // The separator before the UPDATE closes the part's last statement, so the stamp runs as a
        // statement of its own within the same script.
        const QString script = p_Linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n") +
                               SeparadorScript() +
                               QStringLiteral("UPDATE VERSAOBD SET VERSAOBANCO = ") +
                               TextoSQL(versao) + SeparadorScript();
        // Handed to the script runner so that the record is changed inside the part's transaction.
        // Of three parts, 1 and 2 leave a record and 3 deletes it. Doing this after the commit
        // would let an interruption separate a part from its record.
        const auto registra = [&] {
            if (parte == p_Partes)
                TProgressoAtualizacaoBanco::Remove(p_Conexao);
            else
                p_Progresso.Grava(p_Conexao);
            chamaGancho(SeamAtualizaBanco::Etapa::AntesDoCommit, versao, parte);
        };
        QString resultado;
        try {
            resultado = TTransacoesBancoDados::TDB_ExecutaScriptNoBanco(script, p_Conexao, nullptr,
                                                                        registra);
            // A result other than "OK" is itself the message to show.
            if (resultado != QLatin1String("OK")) {
                falha(resultado);
                return false;
            }
            chamaGancho(SeamAtualizaBanco::Etapa::ParteConfirmada, versao, parte);
            // Reads the stamp back after the commit, as the UPDATE succeeding does not prove the
            // value stayed. The part remains committed even when this check fails.
            if (versaoRegistrada(p_Conexao) == versao)
                return true;
            falha(QStringLiteral("A versão %1 não ficou registrada em VERSAOBD depois da parte %2.")
                      .arg(versao)
                      .arg(parte));
            return false;
        } catch (const ErroScript& e) {
            // The log gets the full result and the user the shorter message, which is why falha,
            // with its single text for both, is not used.
            GravaLog(QStringLiteral("Atualização %1, parte %2: %3")
                         .arg(versao)
                         .arg(parte)
                         .arg(e.resultado()));
            MensagemSistema(kTextoFalhaParte + e.mensagem(), IconeSistema::Erro,
                            QStringLiteral("MIRAX"));
            return false;
        } catch (const fb::ErroBanco& e) {
            falha(kTextoFalhaParte + e.mensagem());
            return false;
        }
    }

    // The references belong to the caller and must outlive the run; the object is not meant to be
    // kept.
    TMIRAXUpdate& FObjeto;
    TClienteFtp& FFtp;
    TListaLogAtualizacao& FLog;
    const bool FLocal;
    quint32& FBytes;
};
} // namespace

QString ProximaVersao(const QString& p_Versao) {
    // "1.4.27" splits into "1", "4" and "27". The text after the first dot is cut to seven
    // characters and the third part to three, so anything longer is ignored.
    const qsizetype ponto = p_Versao.indexOf(u'.');
    const QString primeiro = ponto < 0 ? p_Versao : p_Versao.left(ponto);
    const QString resto = ponto < 0 ? QString() : p_Versao.mid(ponto + 1).left(7);
    const qsizetype ponto2 = resto.indexOf(u'.');
    QString segundo = ponto2 < 0 ? resto : resto.left(ponto2);
    QString terceiro = ponto2 < 0 ? QString() : resto.mid(ponto2 + 1).left(3);
    numero(primeiro); // kept as written, but it must be a number
    // The comparison is on text, so just the exact "99" carries over into the second number.
    if (terceiro != QLatin1String("99")) {
        numero(segundo);
        // Going through a number drops leading zeros: "00" becomes "1", so 1.5.00 is followed by
        // 1.5.1. The second part is checked but kept as written.
        terceiro = QString::number(numero(terceiro) + 1);
    } else {
        // The second number has no carry of its own: 1.9.99 is followed by 1.10.00.
        segundo = QString::number(numero(segundo) + 1);
        terceiro = QStringLiteral("00");
    }
    return (primeiro + u'.' + segundo + u'.' + terceiro).trimmed();
}

QString NomeScriptVersao(const QString& p_Prefixo, const QString& p_Versao) {
    // Lower case is applied to the whole name, so a prefix configured in capitals still gives the
    // server's file name.
    return (p_Prefixo + QString(p_Versao).replace(u'.', u'_') + QStringLiteral(".ini")).toLower();
}

const QString& TProgressoAtualizacaoBanco::NomeTabela() {
    return kTabelaProgresso;
}

// The leading "::" calls the free function; without it the name would resolve to this member,
// which takes other arguments.
void TProgressoAtualizacaoBanco::GaranteTabela(TSQLConnection& p_Conexao) {
    ::GaranteTabela(p_Conexao, kTabelaProgresso, kCriaTabelaProgresso);
}

TProgressoAtualizacaoBanco TProgressoAtualizacaoBanco::Le(TSQLConnection& p_Conexao) {
    // A database without the table is the same as one without a record, so reading does not
    // require GaranteTabela first.
    if (!ExisteTabela(p_Conexao, kTabelaProgresso))
        return {};
    TSQLQuery consulta(p_Conexao,
                       QStringLiteral("SELECT FIRST 1 VERSAO, PARTE FROM UC_ATUALIZACAO_BANCO"));
    consulta.Open();
    if (consulta.Eof())
        return {};
    TProgressoAtualizacaoBanco progresso;
    progresso.Versao = consulta.FieldByName(QStringLiteral("VERSAO")).toString().trimmed();
    progresso.UltimaParte = consulta.FieldByName(QStringLiteral("PARTE")).toInt();
    // A record that makes no sense counts as none, and the run then goes by VERSAOBD alone.
    if (!EhVersaoValida(progresso.Versao) || progresso.UltimaParte < 0)
        return {};
    return progresso;
}

void TProgressoAtualizacaoBanco::Grava(TSQLConnection& p_Conexao) const {
    // Emptying first keeps the table at one row. It is also needed within a version: VERSAO is the
    // primary key, so part 2 could not be inserted beside the row of part 1.
    Remove(p_Conexao);
    TSQLQuery insere(p_Conexao, QStringLiteral("INSERT INTO UC_ATUALIZACAO_BANCO (VERSAO, PARTE) "
                                               "VALUES (:VERSAO, :PARTE)"));
    insere.ParamByName(QStringLiteral("VERSAO"), Versao);
    insere.ParamByName(QStringLiteral("PARTE"), UltimaParte);
    insere.ExecSQL();
}

void TProgressoAtualizacaoBanco::Remove(TSQLConnection& p_Conexao) {
    // There is no condition on the version, so a stale record of another version goes too.
    TSQLQuery(p_Conexao, QStringLiteral("DELETE FROM UC_ATUALIZACAO_BANCO")).ExecSQL();
}

namespace SeamAtualizaBanco {
// Replaces a hook installed earlier; there is one for the whole process.
void instala(Gancho p_Gancho) {
    gancho() = std::move(p_Gancho);
}

void remove() {
    // An empty hook makes chamaGancho do nothing.
    gancho() = nullptr;
}
} // namespace SeamAtualizaBanco

// Runs the update on a temporary object. False means the reason was already shown to the user;
// errors not handled inside the run reach the caller. p_BytesToTransfer is set anew for each
// script downloaded.
bool TMIRAXUpdate::AtualizaBancoDeDados(TMIRAXUpdate& p_ObjUpdate, TClienteFtp& p_IdFTPMirax,
                                        TListaLogAtualizacao& p_ImgLstBxLog,
                                        bool p_AtualizaComScriptLocal, quint32& p_BytesToTransfer) {
    return TAtualizacaoBanco(p_ObjUpdate, p_IdFTPMirax, p_ImgLstBxLog, p_AtualizaComScriptLocal,
                             p_BytesToTransfer)
        .Executa();
}
