^XA
^FO50,50^A0N,30,30^FB700,3,5,L^FDEsquerda: um texto que ocupa mais de uma linha no bloco de campo^FS
^FO50,200^A0N,30,30^FB700,3,5,C^FDCentro: um texto que ocupa mais de uma linha no bloco de campo^FS
^FO50,350^A0N,30,30^FB700,3,5,R^FDDireita: um texto que ocupa mais de uma linha no bloco de campo^FS
^FO50,500^A0N,30,30^FB700,3,5,J^FDJustificado: um texto que ocupa mais de uma linha no bloco de campo^FS
^XZ
