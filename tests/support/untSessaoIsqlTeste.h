#pragma once

#include "tests/support/untBancoTeste.h"

#include <QProcess>
#include <QString>

// An isql-fb session left open, as another program's attachment.
class SessaoIsql {
public:
    explicit SessaoIsql(const BancoTeste& p_Banco);
    ~SessaoIsql();
    SessaoIsql(const SessaoIsql&) = delete;
    SessaoIsql& operator=(const SessaoIsql&) = delete;

    // Runs one statement and answers what isql printed until its marker line.
    QString executa(const QString& p_SQL);
    // Whether a statement still runs to its end in this session.
    bool responde();

private:
    QProcess FIsql;
};
