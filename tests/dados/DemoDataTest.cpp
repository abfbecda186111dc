/*
 * Checks the demo data that is loaded on top of the schema. It must hold the cases the windows are
 * tested against: products with null, empty and quoted fields, quantity prices, recent orders, and
 * one user for each login case. The photo folder must be usable, and the demo users' label lists
 * must open once the schema is upgraded.
 */
#include "dados/ListaQuery.h"
#include "tests/apoio/DbTest.h"

#include <QDir>
#include <QFileInfo>

namespace {

class DemoDataTest : public etiquetas::test::DbTest {
 protected:
  // Asks DbTest to load dados/demo.sql as well as the schema.
  DemoDataTest() : DbTest({.demo = true}) {}
};

TEST_F(DemoDataTest, HoldsTheCasesTheWindowsNeed) {
  EXPECT_GE(Value("select count(*) from cadprod").toInt(), 150);
  EXPECT_GT(Value("select count(*) from cadprod where ean13 is null").toInt(), 0);
  EXPECT_GT(Value("select count(*) from cadprod where ean13 = ''").toInt(), 0);
  EXPECT_GT(Value("select count(*) from cadprod where descricao like '%''%'").toInt(), 0);
  EXPECT_GT(Value("select count(distinct codprod) from PrecoQtde where qtde > 0").toInt(), 0);
  EXPECT_GT(Value("select count(*) from cadcliente where MackUP > 0").toInt(), 0);
  // No order may be older than ten days before the current date, so the demo orders are recent
  // whatever day the tests run.
  EXPECT_EQ(Value("select count(*) from pedido where dtpedido < CURDATE() - INTERVAL 10 DAY").toInt(), 0);
  EXPECT_GT(Value("select count(*) from pedidoitens").toInt(), 0);
  EXPECT_EQ(Value("select cnpj from cadempresa").toString(), "12.345.678/0001-90");
  // One user per login case: encrypted, plain, barred, without a profile.
  EXPECT_EQ(Value("select login from cadusuario where senha = AES_ENCRYPT('senha', 5306)").toString(), "ADMIN");
  EXPECT_EQ(Value("select login from cadusuario where senha = '1234' and status = 'S' and perfil in "
                  "(select codperfil from cadperfil)")
                .toString(),
            "CAIXA");
  EXPECT_EQ(Value("select login from cadusuario where status = 'N'").toString(), "BLOQUEADO");
  EXPECT_EQ(Value("select login from cadusuario where perfil not in (select codperfil from cadperfil)").toString(),
            "SEMPERFIL");
}

TEST_F(DemoDataTest, PhotoFolderEndsWithItsSeparatorAndHoldsTheLogo) {
  const QString fotos = Value("select fotos from cadparametos").toString();
  EXPECT_TRUE(fotos.endsWith('/')) << fotos.toStdString();
  EXPECT_TRUE(QDir::isAbsolutePath(fotos));
  // File names are appended straight to the folder, which is why the folder must end in its
  // separator.
  EXPECT_TRUE(QFileInfo::exists(fotos + "logo.jpg"));
  const QString referencia = Value("select referencia from cadprod where codprod = 1").toString();
  EXPECT_TRUE(QFileInfo::exists(fotos + referencia + ".jpg"));
}

TEST_F(DemoDataTest, ListsOfTheDemoUsersOpenAfterTheUpgrade) {
  Upgrade();
  etiquetas::Query lista;
  // User codes are passed as text. User 1 has five grouped rows and user 2 has two.
  etiquetas::AbrirLista(lista, "1");
  EXPECT_EQ(lista.RecordCount(), 5);
  etiquetas::AbrirLista(lista, "2");
  EXPECT_EQ(lista.RecordCount(), 2);
}

}  // namespace
