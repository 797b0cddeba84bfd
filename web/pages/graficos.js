// The charts, as SVG drawn with the DOM: every text of the log (a module, a configuration)
// goes in as a text node.
'use strict';

const Graficos = (() => {
  const SVG = 'http://www.w3.org/2000/svg';
  const COR = { A: '#d9a400', C: '#2e8b57', E: '#c62828' };

  function el(nome, atributos, pai) {
    const e = document.createElementNS(SVG, nome);
    for (const [k, v] of Object.entries(atributos || {})) e.setAttribute(k, String(v));
    if (pai) pai.appendChild(e);
    return e;
  }
  function texto(pai, x, y, t, atributos) {
    const e = el('text', Object.assign({ x, y }, atributos || {}), pai);
    e.appendChild(document.createTextNode(t));
    return e;
  }
  function titulo(pai, t) {
    const e = el('title', {}, pai);
    e.appendChild(document.createTextNode(t));
  }
  function vazio(destino, t) {
    destino.replaceChildren();
    const p = document.createElement('p');
    p.className = 'vazio';
    p.textContent = t;
    destino.appendChild(p);
  }
  function segundos(hora) {
    const m = /T(\d\d):(\d\d):(\d\d)/.exec(hora || '');
    return m ? (+m[1]) * 3600 + (+m[2]) * 60 + (+m[3]) : null;
  }
  function duracao(s) {
    const h = Math.floor(s / 3600), m = Math.floor((s % 3600) / 60), r = Math.round(s % 60);
    return (h ? h + 'h' : '') + (h || m ? String(m).padStart(h ? 2 : 1, '0') + 'min' : '') + String(r).padStart(2, '0') + 's';
  }

  // The day's runs: one bar per run from its start to its end (to now while it runs), in lanes
  // so that no two bars overlap, coloured by status.
  function linhaDoTempo(destino, dia, agora) {
    const runs = dia.runs || [];
    if (!runs.length) { vazio(destino, 'Nenhuma execução neste dia.'); return; }
    const agoraS = segundos(agora) ?? 86400;
    const barras = runs.map(r => {
      const ini = segundos(r.start) ?? 0;
      let fim = r.end ? segundos(r.end) : (dia.date === (agora || '').slice(0, 10) ? agoraS : 86400);
      if (fim === null || (r.end && r.end.slice(0, 10) !== dia.date)) fim = 86400;
      return { r, ini, fim: Math.max(fim, ini) };
    }).sort((a, b) => a.ini - b.ini);
    let de = Math.min(...barras.map(b => b.ini)), ate = Math.max(...barras.map(b => b.fim));
    de = Math.floor(de / 3600) * 3600; ate = Math.min(86400, Math.ceil((ate + 1) / 3600) * 3600);
    const faixas = [];
    for (const b of barras) {
      let f = faixas.findIndex(fim => fim < b.ini);
      if (f < 0) { f = faixas.length; faixas.push(0); }
      faixas[f] = b.fim + (ate - de) / 400;
      b.faixa = f;
    }
    const largura = 960, esquerda = 40, alturaFaixa = 14, topo = 20;
    const altura = topo + faixas.length * alturaFaixa + 30;
    const x = s => esquerda + (s - de) / (ate - de) * (largura - esquerda - 10);
    const svg = el('svg', { width: largura, height: altura, viewBox: `0 0 ${largura} ${altura}`, role: 'img', 'data-grafico': 'linha-do-tempo' });
    for (let h = de; h <= ate; h += 3600) {
      el('line', { x1: x(h), x2: x(h), y1: topo - 4, y2: altura - 24, stroke: '#e1e5ea' }, svg);
      texto(svg, x(h), altura - 10, String(h / 3600).padStart(2, '0') + 'h', { 'text-anchor': 'middle' });
    }
    for (const b of barras) {
      const status = b.r.status || 'A';
      const rect = el('rect', {
        x: x(b.ini), y: topo + b.faixa * alturaFaixa, width: Math.max(2, x(b.fim) - x(b.ini)), height: alturaFaixa - 3,
        fill: COR[status] || '#888', class: 'barra status-' + status, 'data-run': b.r.run,
      }, svg);
      titulo(rect, `${b.r.run} ${b.r.module} / ${b.r.configuration} — ${b.r.statusText || status}` +
        (b.r.seconds !== undefined ? ` — ${duracao(b.r.seconds)}` : ''));
    }
    const legenda = [['C', 'Concluída'], ['E', 'Erro'], ['A', 'Em andamento']];
    legenda.forEach(([c, t], i) => {
      el('rect', { x: esquerda + i * 130, y: 4, width: 10, height: 10, fill: COR[c] }, svg);
      texto(svg, esquerda + i * 130 + 14, 13, t);
    });
    destino.replaceChildren(svg);
  }

  // Per hour: the runs started and the error occurrences written (two bars side by side).
  function porHora(destino, dia) {
    const horas = dia.hours || [];
    const maior = Math.max(1, ...horas.map(h => Math.max(h.runs, h.errors)));
    const passoEixo = Math.max(1, Math.ceil(maior / 5));
    const maximo = passoEixo * Math.ceil(maior / passoEixo);
    const largura = 960, altura = 220, esquerda = 40, base = altura - 30, topo = 24;
    const passo = (largura - esquerda - 10) / 24;
    const y = v => base - v / maximo * (base - topo);
    const svg = el('svg', { width: largura, height: altura, viewBox: `0 0 ${largura} ${altura}`, role: 'img', 'data-grafico': 'por-hora' });
    for (let v = 0; v <= maximo; v += passoEixo) {
      el('line', { x1: esquerda, x2: largura - 10, y1: y(v), y2: y(v), stroke: '#e1e5ea' }, svg);
      texto(svg, esquerda - 4, y(v) + 4, String(v), { 'text-anchor': 'end' });
    }
    for (const h of horas) {
      const x0 = esquerda + h.hour * passo;
      const a = el('rect', { x: x0 + 2, y: y(h.runs), width: passo / 2 - 3, height: base - y(h.runs), fill: '#3b6ea8', class: 'barra-execucoes' }, svg);
      titulo(a, `${String(h.hour).padStart(2, '0')}h: ${h.runs} execuções, ${h.errorRuns} com erro`);
      const b = el('rect', { x: x0 + passo / 2, y: y(h.errors), width: passo / 2 - 3, height: base - y(h.errors), fill: COR.E, class: 'barra-erros' }, svg);
      titulo(b, `${String(h.hour).padStart(2, '0')}h: ${h.errors} ocorrências de erro`);
      texto(svg, x0 + passo / 2, base + 14, String(h.hour).padStart(2, '0'), { 'text-anchor': 'middle' });
    }
    el('rect', { x: esquerda, y: 4, width: 10, height: 10, fill: '#3b6ea8' }, svg);
    texto(svg, esquerda + 14, 13, 'Execuções iniciadas');
    el('rect', { x: esquerda + 170, y: 4, width: 10, height: 10, fill: COR.E }, svg);
    texto(svg, esquerda + 184, 13, 'Ocorrências de erro');
    destino.replaceChildren(svg);
  }

  // A configuration's last runs, oldest first: one bar each, over the band from the first to the
  // third quartile and the median; a run beyond the band's upper fence (Q3 + 1.5 × IQR) is
  // marked slow.
  function duracoes(destino, dados) {
    const runs = dados.runs || [];
    if (runs.length < 2) { vazio(destino, 'Poucas execuções terminadas desta configuração para um gráfico.'); return; }
    const valores = runs.map(r => r.seconds || 0);
    const q1 = dados.q1, q3 = dados.q3, mediana = dados.median;
    const limite = q3 + 1.5 * (q3 - q1);
    const maximo = Math.max(1, ...valores, limite);
    const largura = 960, altura = 260, esquerda = 60, base = altura - 30, topo = 24;
    const passo = (largura - esquerda - 10) / runs.length;
    const y = v => base - v / maximo * (base - topo);
    const svg = el('svg', { width: largura, height: altura, viewBox: `0 0 ${largura} ${altura}`, role: 'img', 'data-grafico': 'duracoes' });
    el('rect', { x: esquerda, y: y(q3), width: largura - esquerda - 10, height: Math.max(1, y(q1) - y(q3)), fill: '#dfe9f5', class: 'faixa' }, svg);
    el('line', { x1: esquerda, x2: largura - 10, y1: y(mediana), y2: y(mediana), stroke: '#1f3a5f', 'stroke-dasharray': '4 3', class: 'mediana' }, svg);
    texto(svg, esquerda - 4, y(mediana) + 4, duracao(mediana), { 'text-anchor': 'end' });
    texto(svg, esquerda - 4, y(maximo) + 10, duracao(maximo), { 'text-anchor': 'end' });
    runs.forEach((r, i) => {
      const lenta = r.seconds > limite;
      const bar = el('rect', {
        x: esquerda + i * passo + 1, y: y(r.seconds), width: Math.max(1, passo - 2), height: base - y(r.seconds),
        fill: lenta ? COR.E : (r.status === 'E' ? '#e08a8a' : '#3b6ea8'), class: lenta ? 'barra lenta' : 'barra', 'data-run': r.run,
      }, svg);
      titulo(bar, `${r.run} — ${r.start} — ${duracao(r.seconds)}${lenta ? ' — lenta' : ''}`);
    });
    texto(svg, esquerda, 14, `Mediana ${duracao(mediana)}; faixa de ${duracao(q1)} a ${duracao(q3)}; lenta acima de ${duracao(limite)}`);
    destino.replaceChildren(svg);
  }

  return { linhaDoTempo, porHora, duracoes, duracao };
})();
