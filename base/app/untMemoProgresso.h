#pragma once

#include <QString>
#include <QStringList>

// The report memo a page shows while files are copied; the page adapts its memo widget to it.
class TMemoProgresso {
public:
    virtual ~TMemoProgresso() = default;
    virtual void Adiciona(const QString& p_Linha) = 0;
    virtual int QuantidadeLinhas() const = 0;
    virtual void Limpa() = 0;
};

// A memo kept as a list of lines, for work that no window follows.
class TMemoLista : public TMemoProgresso {
public:
    void Adiciona(const QString& p_Linha) override { FLinhas << p_Linha; }
    int QuantidadeLinhas() const override { return static_cast<int>(FLinhas.size()); }
    void Limpa() override { FLinhas.clear(); }
    const QStringList& Linhas() const { return FLinhas; }

private:
    QStringList FLinhas;
};
