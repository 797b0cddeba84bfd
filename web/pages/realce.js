// The SQL and XML of a run's page, highlighted: every piece of the log's text becomes a text
// node (never markup), inside spans whose class says what the piece is.
'use strict';

const Realce = (() => {
  const PALAVRAS = new Set(('select from where and or not insert into values update set delete join inner left right ' +
    'outer full on as order by group having union all distinct case when then else end is null like in between ' +
    'exists create table index view drop alter add primary key foreign references commit rollback begin ' +
    'declare procedure returns return execute exec top limit offset with cast coalesce count sum min max avg ' +
    'asc desc for nulls first skip rows fetch next only').split(' '));

  function pedaco(destino, texto, classe) {
    if (!texto) return;
    const no = document.createTextNode(texto);
    if (!classe) { destino.appendChild(no); return; }
    const span = document.createElement('span');
    span.className = classe;
    span.appendChild(no);
    destino.appendChild(span);
  }

  // SQL: words, quoted texts, numbers and comments.
  function sql(destino, texto) {
    const partes = /(--[^\n]*|\/\*[\s\S]*?(?:\*\/|$))|('(?:[^']|'')*'?)|("(?:[^"]|"")*"?)|\b(\d+(?:\.\d+)?)\b|([A-Za-z_][A-Za-z0-9_$]*)/g;
    let fim = 0;
    let solto = '';
    const solta = () => { pedaco(destino, solto, null); solto = ''; };
    for (let m; (m = partes.exec(texto)) !== null;) {
      solto += texto.slice(fim, m.index);
      fim = partes.lastIndex;
      if (m[1] !== undefined) { solta(); pedaco(destino, m[1], 'sql-comentario'); }
      else if (m[2] !== undefined) { solta(); pedaco(destino, m[2], 'sql-texto'); }
      else if (m[3] !== undefined) { solto += m[3]; }
      else if (m[4] !== undefined) { solta(); pedaco(destino, m[4], 'sql-numero'); }
      else if (PALAVRAS.has(m[5].toLowerCase())) { solta(); pedaco(destino, m[5], 'sql-palavra'); }
      else { solto += m[5]; }
    }
    solto += texto.slice(fim);
    solta();
  }

  // The pieces of an XML text: markup (tags, comments, declarations, CDATA) and the text between.
  function pedacosXml(texto) {
    const pedacos = [];
    let i = 0;
    while (i < texto.length) {
      const abre = texto.indexOf('<', i);
      if (abre < 0) { pedacos.push({ texto: texto.slice(i) }); break; }
      if (abre > i) pedacos.push({ texto: texto.slice(i, abre) });
      let fecha;
      if (texto.startsWith('<!--', abre)) fecha = texto.indexOf('-->', abre + 4) + 3;
      else if (texto.startsWith('<![CDATA[', abre)) fecha = texto.indexOf(']]>', abre + 9) + 3;
      else fecha = texto.indexOf('>', abre + 1) + 1;
      if (fecha <= 0) fecha = texto.length;
      pedacos.push({ marca: texto.slice(abre, fecha) });
      i = fecha;
    }
    return pedacos;
  }

  // The XML indented two blanks a level: each tag on a line of its own, a text beside its tags.
  function indenta(texto) {
    const pedacos = pedacosXml(texto);
    const linhas = [];
    let nivel = 0;
    for (let k = 0; k < pedacos.length; ++k) {
      const p = pedacos[k];
      if (p.texto !== undefined) {
        const t = p.texto.trim();
        if (t) linhas.push('  '.repeat(nivel) + t);
        continue;
      }
      const m = p.marca;
      const fechando = m.startsWith('</');
      const simples = m.endsWith('/>') || m.startsWith('<?') || m.startsWith('<!');
      if (fechando) nivel = Math.max(0, nivel - 1);
      // <a>text</a> stays on one line.
      const seguinte = pedacos[k + 1], depois = pedacos[k + 2];
      if (!fechando && !simples && seguinte && seguinte.texto !== undefined && depois && depois.marca &&
          depois.marca.startsWith('</') && !seguinte.texto.includes('\n')) {
        linhas.push('  '.repeat(nivel) + m + seguinte.texto.trim() + depois.marca);
        k += 2;
        continue;
      }
      linhas.push('  '.repeat(nivel) + m);
      if (!fechando && !simples) nivel += 1;
    }
    return linhas.join('\n');
  }

  function marcaXml(destino, marca) {
    if (marca.startsWith('<!--')) { pedaco(destino, marca, 'xml-comentario'); return; }
    const partes = /("[^"]*"?|'[^']*'?)|([A-Za-z_:][-A-Za-z0-9_:.]*)(\s*=)?/g;
    let fim = 0;
    let primeiro = true;
    for (let m; (m = partes.exec(marca)) !== null;) {
      pedaco(destino, marca.slice(fim, m.index), 'xml-marca');
      fim = partes.lastIndex;
      if (m[1] !== undefined) pedaco(destino, m[1], 'xml-valor');
      else if (primeiro) { pedaco(destino, m[2], 'xml-marca'); primeiro = false; pedaco(destino, m[3], null); }
      else { pedaco(destino, m[2], 'xml-atributo'); pedaco(destino, m[3], null); }
    }
    pedaco(destino, marca.slice(fim), 'xml-marca');
  }

  function xml(destino, texto) {
    for (const p of pedacosXml(texto)) {
      if (p.texto !== undefined) pedaco(destino, p.texto, null);
      else marcaXml(destino, p.marca);
    }
  }

  return { sql, xml, indenta };
})();
