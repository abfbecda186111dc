^XA
^CI28
^PW812
^LL1218
^FO30,30^FB750,3,0,L^A0N,36,36^FDIngredientes: farinha de trigo enriquecida com ferro e ácido fólico, açúcar, gordura vegetal, sal e fermento químico.^FS
^FO30,170^FB750,2,10,C^A0N,40,40^FDCentralizado em duas linhas de texto bem compridas para quebrar^FS
^FO30,290^FB750,4,4,R^ADN,36,20^FDAlinhado à direita\&segunda linha\&terceira^FS
^FO30,460^FB750,2,0,J^A0N,30,30^FDJustificado nas duas margens quando a linha não é a última do bloco de texto^FS
^FT30,640^FB350,3,0,L^A0N,30,30^FDBloco com FT ancorado pela base do bloco^FS
^FO420,560^FB350,5,0,L^AFN,26,13^FDFonte F em bloco de texto estreito com várias linhas^FS
^FO30,700^FB700,2,0,C^A0R,40,40^FDBloco girado^FS
^FO150,700^FB400,6,0,L^A0N,28,28^FDPrimeira\&\&Terceira após vazia\&Quarta^FS
^FO150,900^FB600,1,0,L^A0N,50,50^FDUma linha só que é longa demais e se sobrepõe^FS
^FO150,980^FB600,2,0,L^AAN,18,10^FDFonte A em bloco de duas linhas que quebra no meio do texto^FS
^XZ
