#pragma once

#include <QString>
#include <functional>
#include <optional>

class TSQLConnection;

// The version of the program image this process runs. A terminal sharing the program folder
// may already have replaced the file at the program's path.
QString VersaoProgramaEmExecucao();

// The command-line switches of the self-update, read before anything else starts:
// "--versao" prints the running version and ends (answers the exit code) without touching the
// single-instance lock; "--reinicio PID INICIO", given to the program that replaces a running
// one, waits until the process of that number and start time has ended. Anything else is left
// to the program.
std::optional<int> TrataOpcaoAtualizacao(int argc, char* argv[]);

// The program's replacement of itself by the version the suite's database records for it.
// The new program is unpacked into the folder TEMP of the program folder, must carry the
// recorded version and answer "--versao", and only then takes the program's name by one
// rename (the previous file is kept with the extension ".OLD"); a copy started detached takes
// over once this one has ended. Each recorded version is tried once per program folder, and
// terminals sharing that folder take turns through a lock file there.
class TAtualizaDiduvu {
public:
    explicit TAtualizaDiduvu(TSQLConnection& p_Conexao);

    // The version recorded for the module with that executable name (upper-cased here);
    // empty when there is none.
    static QString RetornaVersaoModulo(TSQLConnection& p_Conexao, const QString& p_Executavel);

    // Writes the archive UC_VERSAO holds for module p_Executavel into p_Destino, whole or not
    // at all, read in segments and never held in memory; answers its SHA-256 (hex), or none
    // when no archive is recorded. Raises fb::ErroBanco when it cannot be read and
    // std::runtime_error when the file cannot be written.
    static std::optional<QString> GravaArquivoRegistrado(TSQLConnection& p_Conexao,
                                                         const QString& p_Executavel,
                                                         const QString& p_Destino);

    // The start-up's check: when the suite's database records a newer version of module
    // p_Executavel than the running one, replaces the program by it. True when the new program
    // is starting, so this one must end; a failure is shown and logged and answers false.
    bool VerificaAtualizacao(const QString& p_Executavel);

    // Replaces the program by version p_Versao of module p_Executavel. True when the new
    // program is in place and starting, so this one must end; false when it goes on running.
    bool AtualizaDiduvu(const QString& p_Executavel, const QString& p_Versao);

private:
    struct TDesfecho;

    using TDecisao = std::function<std::optional<TDesfecho>()>;

    std::optional<TDesfecho> sobTrava(const TDecisao& p_Decisao);
    std::optional<TDesfecho> desfechoJaDecidido() const;
    TDesfecho tentaAtualizar();
    // Writes the recorded archive into TEMP and gives its SHA-256; the outcome when there is
    // none or it cannot be written.
    std::optional<TDesfecho> GravaArquivoAtualizacao(QString& p_Sha256);
    QString recusaAssinatura(const QString& p_Sha256) const;
    TDesfecho instalaArquivo();
    std::optional<TDesfecho> DescompactaAtualizacaoDiduvu();
    QString confereProgramaNovo() const;
    QString trocaProgramas() const;
    bool conclui(const TDesfecho& p_Desfecho);
    bool ExecutaBatAtualizacao();
    void registraFalha(const QString& p_Motivo);
    QString inicioLog() const;

    QString caminho(const QString& p_Nome) const;
    // The file of the program folder named as the program with another extension.
    QString comExtensao(const QString& p_Extensao) const;
    QString programaNovo() const { return gv_PastaTemp + gv_Atualizar_Arquivo; }

    TSQLConnection& FConexao;
    QString FPastaPrograma;
    QString FExecutavel;
    QString FVersao;
    // The program's file name as it is on disk, its TEMP folder (trailing "/") and the name
    // its archive is written under there.
    QString gv_Atualizar_Arquivo;
    QString gv_PastaTemp;
    QString gv_ArquivoZip;
};
