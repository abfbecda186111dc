// The JavaScript generator's side of scripts/comparar-jszpl.sh: the same job
// as the driver's "jszpl layout" rows, made with jszpl and timed
// the same way (from the first call until the job is one string).
// Usage: node comparar_jszpl.mjs <folder holding node_modules/jszpl> [labels]
import { createRequire } from 'node:module';
import path from 'node:path';

const pasta = process.argv[2];
const etiquetas = Number(process.argv[3] || 100000);
const require = createRequire(path.join(path.resolve(pasta), 'x.js'));
const { Label, PrintDensity, PrintDensityName, Text, Barcode, BarcodeType, BarcodeTypeName } = require('jszpl');

const colunas = [72, 312, 543];

function trabalho() {
  const partes = [];
  for (let i = 0; i < etiquetas; i += 3) {
    const label = new Label();
    label.printDensity = new PrintDensity(PrintDensityName['8dpmm']);
    label.width = 100;
    label.height = 25;
    for (let c = 0; c < 3 && i + c < etiquetas; ++c) {
      const x = colunas[c];
      const linha1 = new Text();
      linha1.text = 'ARROZ TIPO 1 5KG PAC';
      linha1.fixed = true;
      linha1.left = x;
      linha1.top = 1;
      label.content.push(linha1);
      const linha2 = new Text();
      linha2.text = 'OTE ECONOMICO LEVE 2';
      linha2.fixed = true;
      linha2.left = x;
      linha2.top = 16;
      label.content.push(linha2);
      const barras = new Barcode();
      barras.type = new BarcodeType(BarcodeTypeName.EAN13);
      barras.data = String(2000000000000 + i + c + 1).slice(0, 12);
      barras.fixed = true;
      barras.left = x;
      barras.top = 40;
      barras.height = 52;
      label.content.push(barras);
    }
    partes.push(label.generateZPL());
  }
  return partes.join('');
}

if (process.env.MOSTRAR_ROTULO) {
  console.log(JSON.stringify(trabalho().slice(0, 600)));
  process.exit(0);
}
trabalho();  // warm-up, as a page would have run before
const vezes = [];
let bytes = 0;
for (let r = 0; r < 5; ++r) {
  const t0 = process.hrtime.bigint();
  bytes = trabalho().length;
  vezes.push(Number(process.hrtime.bigint() - t0) / 1e9);
}
vezes.sort((a, b) => a - b);
const mediana = vezes[2];
console.log(`jszpl: ${etiquetas} labels in ${mediana.toFixed(3)} s` +
            ` (${Math.round(etiquetas / mediana)} labels/s, ${bytes} bytes)`);
