^XA
^FO50,50^A0N,30,30^TBN,300,100^FDTexto longo em caixa de texto que deve ser quebrado e cortado na altura^FS
^FO450,50^ADN,36,20^TBN,300,200^FDCAIXA COM FONTE D QUEBRANDO LINHAS^FS
^FO50,400^GB300,100,1^FS
^FO50,400^A0N,40,40^TBN,300,100^FDuma duas tres quatro cinco seis^FS
^XZ
