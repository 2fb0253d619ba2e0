#pragma once

#include <QString>

// The database version that follows p_Versao: the third number plus one, or after "99" the
// second number plus one and "00" (1.4.27 → 1.4.28, 1.4.99 → 1.5.00, 1.5.00 → 1.5.1).
// Raises std::invalid_argument when a part is not a number.
QString ProximaVersao(const QString& p_Versao);

// The script file of a database version on the server and in the download folder:
// p_Prefixo in lower case, the version with "_" for ".", ".ini" (script_mirax_1_4_27.ini).
QString NomeScriptVersao(const QString& p_Prefixo, const QString& p_Versao);

// How far an interrupted database update got: the version whose parts are being applied and
// the last part of it that was committed. Kept in the file ATUALIZACAO_BANCO.INI of the
// download folder from just before a version's first part runs until its last part is
// committed, so a later run resumes at the part after it instead of taking the version as
// installed. A record applies only while VERSAOBD still holds that version.
struct TProgressoAtualizacaoBanco {
    QString Versao;
    int UltimaParte = 0;

    static QString Arquivo(const QString& p_PastaUpdate);
    // The record left in the folder; an empty Versao when there is none.
    static TProgressoAtualizacaoBanco Le(const QString& p_PastaUpdate);
    // Written whole or not at all; raises std::runtime_error when it cannot be written.
    void Grava(const QString& p_PastaUpdate) const;
    static void Remove(const QString& p_PastaUpdate);
};
