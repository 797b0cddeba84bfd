// The page of `sentinela serve`: the live monitor, a run's page, the search and the charts, read
// from the server's API. Every text of the log is put in the page as text (textContent, text
// nodes): nothing the log holds is ever read as markup.
'use strict';

(() => {
  const $ = id => document.getElementById(id);
  let token = sessionStorage.getItem('sentinela-token') || '';

  // ---- the API ----------------------------------------------------------------------------
  class Recusado extends Error {}

  function cabecalhos() {
    return token ? { Authorization: 'Bearer ' + token } : {};
  }
  async function api(caminho) {
    const resposta = await fetch(caminho, { headers: cabecalhos(), cache: 'no-store' });
    if (resposta.status === 401) { pedeToken(); throw new Recusado('token de acesso recusado'); }
    const corpo = await resposta.json().catch(() => ({}));
    if (!resposta.ok) throw new Error(corpo.error || ('erro ' + resposta.status));
    return corpo;
  }
  function consulta(pares) {
    const q = new URLSearchParams();
    for (const [k, v] of pares) if (v !== undefined && v !== null && v !== '') q.append(k, v);
    const s = q.toString();
    return s ? '?' + s : '';
  }
  function mostraErro(e) {
    if (e instanceof Recusado) return;
    $('mensagem').textContent = e ? String(e.message || e) : '';
  }
  function pedeToken() {
    $('token-painel').hidden = false;
    $('token').focus();
  }
  $('token-form').addEventListener('submit', ev => {
    ev.preventDefault();
    token = $('token').value.trim();
    sessionStorage.setItem('sentinela-token', token);
    $('token-painel').hidden = true;
    $('token-erro').textContent = '';
    reinicia();
  });

  // ---- helpers of the page ------------------------------------------------------------------
  function celula(linha, texto, classe) {
    const td = document.createElement('td');
    td.textContent = texto === null || texto === undefined ? '' : String(texto);
    if (classe) td.className = classe;
    linha.appendChild(td);
    return td;
  }
  function dataHora(t) {
    if (!t) return '';
    const m = /^(\d{4})-(\d\d)-(\d\d)T(\d\d:\d\d:\d\d)$/.exec(t);
    return m ? `${m[3]}/${m[2]}/${m[1]} ${m[4]}` : t;
  }
  function segundosEntre(a, b) {
    if (!a || !b) return null;
    return Math.round((Date.parse(b) - Date.parse(a)) / 1000);
  }
  function codigoStatus(linha) {
    if (linha.status) return linha.status;
    const t = (linha.statusText || '').toLowerCase();
    return t.startsWith('erro') ? 'E' : t.startsWith('conclu') ? 'C' : 'A';
  }
  function link(texto, href) {
    const a = document.createElement('a');
    a.href = href;
    a.textContent = texto;
    return a;
  }
  function opcoes(select, valores) {
    const escolhidos = new Set([...select.selectedOptions].map(o => o.value));
    select.replaceChildren();
    for (const v of valores) {
      const o = document.createElement('option');
      o.value = v; o.textContent = v; o.selected = escolhidos.has(v);
      select.appendChild(o);
    }
  }
  const escolhidos = select => [...select.selectedOptions].map(o => o.value);
  function escolhe(select, valores) {
    for (const o of select.options) o.selected = valores.includes(o.value);
  }
  async function listas(prefixo) {
    const modulos = escolhidos($(prefixo + '-modulos'));
    const processos = escolhidos($(prefixo + '-processos'));
    const l = await api('/api/lists' + consulta([...modulos.map(m => ['module', m]), ...processos.map(p => ['process', p])]));
    opcoes($(prefixo + '-modulos'), l.modules);
    opcoes($(prefixo + '-processos'), l.processes);
    opcoes($(prefixo + '-configuracoes'), l.configurations);
    return l;
  }

  // ---- the live stream: one fetch read as Server-Sent Events (it carries the token) ----------
  const ouvintes = new Set();
  let fluxo = null;
  let intervalo = 1000;
  function estadoConexao(aoVivo, texto) {
    const e = $('conexao');
    e.textContent = texto;
    e.classList.toggle('ao-vivo', aoVivo);
  }
  async function acompanha() {
    if (fluxo) return;
    const controle = new AbortController();
    fluxo = controle;
    try {
      const resposta = await fetch('/api/stream', { headers: cabecalhos(), signal: controle.signal, cache: 'no-store' });
      if (resposta.status === 401) { pedeToken(); throw new Recusado(); }
      if (!resposta.ok || !resposta.body) throw new Error('erro ' + resposta.status);
      const leitor = resposta.body.pipeThrough(new TextDecoderStream()).getReader();
      let resto = '';
      for (;;) {
        const { value, done } = await leitor.read();
        if (done) break;
        resto += value;
        let fim;
        while ((fim = resto.indexOf('\n\n')) >= 0) {
          const bloco = resto.slice(0, fim);
          resto = resto.slice(fim + 2);
          let nome = 'message', dados = '';
          for (const linha of bloco.split('\n')) {
            if (linha.startsWith('event: ')) nome = linha.slice(7);
            else if (linha.startsWith('data: ')) dados += linha.slice(6);
          }
          if (!dados) continue;
          const evento = JSON.parse(dados);
          if (nome === 'hello') { intervalo = evento.interval; estadoConexao(true, 'ao vivo'); }
          if (nome === 'status') estadoConexao(evento.ok, evento.ok ? 'ao vivo' : 'log inacessível: ' + evento.reason);
          for (const f of ouvintes) f(nome, evento);
        }
      }
    } catch (e) {
      if (controle.signal.aborted) return;
      mostraErro(e);
    } finally {
      if (fluxo === controle) fluxo = null;
    }
    if (controle.signal.aborted) return;
    estadoConexao(false, 'reconectando…');
    setTimeout(() => { acompanha(); for (const f of ouvintes) f('reconnect', {}); }, 2000);
  }
  function paraFluxo() {
    if (fluxo) fluxo.abort();
    fluxo = null;
  }

  // ---- the live monitor ---------------------------------------------------------------------
  const monitor = {
    filtro: null,        // the request as shown
    linhas: new Map(),   // key -> tr
    carregado: false,
    pendentes: [],       // events that arrived while the monitor was being read
  };
  function filtroDoMonitor() {
    return {
      form: document.querySelector('input[name=forma]:checked').value,
      minutes: +$('monitor-minutos').value || 60,
      records: Math.max(0, +$('monitor-registros').value || 0),
      detail: $('monitor-detalhado').checked ? '1' : '0',
      modules: escolhidos($('monitor-modulos')),
      processes: escolhidos($('monitor-processos')),
      configurations: escolhidos($('monitor-configuracoes')),
    };
  }
  function cabecalhoMonitor(completa) {
    const titulos = completa
      ? ['Data/hora', 'Módulo', 'Configuração', 'Processo', 'Execução', 'Seq.', 'Tipo', 'E/S', 'Mensagem']
      : ['Execução', 'Módulo', 'Configuração', 'Processo', 'Início', 'Fim', 'Duração', 'Status'];
    const tr = document.createElement('tr');
    for (const t of titulos) { const th = document.createElement('th'); th.textContent = t; tr.appendChild(th); }
    $('monitor-tabela').tHead.replaceChildren(tr);
  }
  function passaFiltro(f, r) {
    if (f.modules.length && !f.modules.includes(r.module)) return false;
    if (f.processes.length && !f.processes.includes(r.description)) return false;
    if (f.configurations.length && !f.configurations.includes(r.configuration)) return false;
    return true;
  }
  function linhaResumida(r) {
    const tr = document.createElement('tr');
    const status = codigoStatus(r);
    tr.className = 'status-' + status;
    tr.dataset.run = r.run;
    tr.dataset.start = r.start || '';
    celula(tr, '').appendChild(link(String(r.run), '#/execucao/' + r.run));
    celula(tr, r.module);
    celula(tr, r.configuration);
    celula(tr, r.description);
    celula(tr, dataHora(r.start));
    celula(tr, dataHora(r.end));
    const s = r.seconds !== undefined ? r.seconds : segundosEntre(r.start, r.end);
    celula(tr, s === null ? '' : Graficos.duracao(s), 'duracao');
    celula(tr, r.statusText, 'status');
    return tr;
  }
  function linhaCompleta(o) {
    const tr = document.createElement('tr');
    const tipo = o.closing ? 'fim' : (o.kind || (o.kindText || '').charAt(0));
    tr.className = 'tipo-' + tipo;
    tr.dataset.run = o.run;
    tr.dataset.start = o.time || '';
    celula(tr, dataHora(o.time));
    celula(tr, o.module);
    celula(tr, o.configuration);
    celula(tr, o.description);
    celula(tr, '').appendChild(link(String(o.run), '#/execucao/' + o.run));
    celula(tr, o.sequence);
    celula(tr, o.kindText, 'tipo');
    celula(tr, o.directionText);
    celula(tr, o.message, 'mensagem');
    return tr;
  }
  function aparaMonitor() {
    const f = monitor.filtro;
    const corpo = $('monitor-tabela').tBodies[0];
    const limite = new Date(Date.now() - f.minutes * 60000);
    const minimo = `${limite.getFullYear()}-${String(limite.getMonth() + 1).padStart(2, '0')}-${String(limite.getDate()).padStart(2, '0')}T` +
      `${String(limite.getHours()).padStart(2, '0')}:${String(limite.getMinutes()).padStart(2, '0')}:${String(limite.getSeconds()).padStart(2, '0')}`;
    for (const [k, tr] of [...monitor.linhas]) {
      if (f.form === 'complete' && tr.dataset.start && tr.dataset.start < minimo) { tr.remove(); monitor.linhas.delete(k); }
    }
    while (f.records > 0 && corpo.rows.length > f.records) {
      const ultima = corpo.rows[corpo.rows.length - 1];
      for (const [k, tr] of monitor.linhas) if (tr === ultima) monitor.linhas.delete(k);
      ultima.remove();
    }
    $('monitor-resumo').textContent = `${corpo.rows.length} ${f.form === 'complete' ? 'registros' : 'execuções'}`;
  }
  function poeNoTopo(chave, tr, novo) {
    const corpo = $('monitor-tabela').tBodies[0];
    const antiga = monitor.linhas.get(chave);
    if (antiga) antiga.replaceWith(tr);
    else corpo.insertBefore(tr, corpo.firstChild);
    if (novo) tr.classList.add('novo');
    monitor.linhas.set(chave, tr);
  }
  function aplicaNoMonitor(evento) {
    const f = monitor.filtro;
    if (f.form === 'summary') {
      for (const r of [...evento.started, ...evento.ended]) {
        if (!passaFiltro(f, r)) continue;
        const chave = 'r' + r.run;
        const antiga = monitor.linhas.get(chave);
        const tr = linhaResumida(r);
        if (antiga) { antiga.replaceWith(tr); monitor.linhas.set(chave, tr); tr.classList.add('novo'); }
        else poeNoTopo(chave, tr, true);
      }
    } else {
      for (const o of evento.occurrences) {
        if (!passaFiltro(f, o) || (f.detail !== '1' && o.detail === 'S')) continue;
        poeNoTopo(`o${o.run}.${o.sequence}`, linhaCompleta(o), true);
      }
      for (const r of evento.ended) {
        if (!passaFiltro(f, r)) continue;
        poeNoTopo(`f${r.run}`, linhaCompleta({
          time: r.end, module: r.module, configuration: r.configuration, description: r.description, run: r.run,
          sequence: '', kindText: r.statusText, directionText: '', message: 'Fim da execução: ' + r.statusText, closing: true,
        }), true);
      }
    }
    $('monitor-hora').textContent = 'atualizado às ' + dataHora(evento.at);
    aparaMonitor();
  }
  async function carregaMonitor() {
    const f = filtroDoMonitor();
    monitor.filtro = f;
    monitor.carregado = false;
    monitor.pendentes = [];
    const pares = [['form', f.form], ['minutes', f.minutes], ['records', f.records], ['detail', f.detail],
      ...f.modules.map(m => ['module', m]), ...f.processes.map(p => ['process', p]), ...f.configurations.map(c => ['configuration', c])];
    const dados = await api('/api/monitor' + consulta(pares));
    cabecalhoMonitor(f.form === 'complete');
    const corpo = $('monitor-tabela').tBodies[0];
    corpo.replaceChildren();
    monitor.linhas.clear();
    for (const r of dados.rows) {
      const tr = f.form === 'complete' ? linhaCompleta(r) : linhaResumida(r);
      const chave = f.form === 'complete' ? (r.closing ? `f${r.run}` : `o${r.run}.${r.sequence}`) : 'r' + r.run;
      corpo.appendChild(tr);
      monitor.linhas.set(chave, tr);
    }
    $('monitor-hora').textContent = 'lido às ' + dataHora(dados.now);
    monitor.carregado = true;
    for (const e of monitor.pendentes) aplicaNoMonitor(e);
    monitor.pendentes = [];
    aparaMonitor();
  }
  ouvintes.add((nome, evento) => {
    if ($('vista-monitor').hidden || !monitor.filtro) return;
    if (nome === 'update') {
      if (monitor.carregado) aplicaNoMonitor(evento);
      else monitor.pendentes.push(evento);
    } else if (nome === 'reset' || nome === 'reconnect') {
      carregaMonitor().catch(mostraErro);
    }
  });
  $('monitor-filtros').addEventListener('submit', ev => {
    ev.preventDefault();
    carregaMonitor().catch(mostraErro);
  });
  for (const id of ['monitor-modulos', 'monitor-processos'])
    $(id).addEventListener('change', () => listas('monitor').catch(mostraErro));
  setInterval(() => { if (!$('vista-monitor').hidden && monitor.filtro && monitor.carregado) aparaMonitor(); }, 10000);

  async function vistaMonitor() {
    await listas('monitor');
    await carregaMonitor();
  }

  // ---- a run's page -------------------------------------------------------------------------
  async function vistaExecucao(run, sequencia) {
    const dados = await api(`/api/runs/${run}`);
    $('execucao-titulo').textContent = `Execução ${dados.run}`;
    const dl = $('execucao-dados');
    dl.replaceChildren();
    for (const [t, v] of [['Módulo', dados.module], ['Configuração', dados.configuration], ['Processo', dados.description],
      ['Início', dataHora(dados.start)], ['Fim', dataHora(dados.end)],
      ['Duração', dados.seconds !== undefined ? Graficos.duracao(dados.seconds) : ''], ['Status', dados.statusText]]) {
      const dt = document.createElement('dt'); dt.textContent = t;
      const dd = document.createElement('dd'); dd.textContent = v || '';
      dl.append(dt, dd);
    }
    dl.className = 'dados status-' + codigoStatus(dados);
    const corpo = $('execucao-ocorrencias').tBodies[0];
    corpo.replaceChildren();
    $('execucao-texto').hidden = true;
    let depois = 0;
    for (;;) {
      const pagina = await api(`/api/runs/${run}/occurrences` + consulta([['after', depois], ['count', 1000]]));
      for (const o of pagina.occurrences) {
        const tr = document.createElement('tr');
        tr.className = 'tipo-' + o.kind;
        tr.id = `ocorrencia-${o.sequence}`;
        celula(tr, o.sequence);
        celula(tr, dataHora(o.time));
        celula(tr, o.kindText, 'tipo');
        celula(tr, o.directionText);
        celula(tr, o.detail === 'S' ? 'sim' : '');
        celula(tr, o.message, 'mensagem');
        const conteudo = celula(tr, '');
        if (o.sqlPieces > 0 || o.hasXml)
          conteudo.appendChild(link(o.sqlPieces > 0 ? 'SQL' : 'XML', `#/execucao/${run}/${o.sequence}`));
        corpo.appendChild(tr);
      }
      if (!pagina.more || pagina.last === undefined) break;
      depois = pagina.last;
    }
    if (sequencia) await mostraTexto(run, sequencia);
  }
  async function mostraTexto(run, sequencia) {
    const t = await api(`/api/runs/${run}/occurrences/${sequencia}/text`);
    const pre = $('execucao-texto-pre');
    pre.replaceChildren();
    const caixa = $('execucao-texto');
    caixa.hidden = false;
    if (t.sql !== null) {
      $('execucao-texto-titulo').textContent = `Comando SQL da ocorrência ${sequencia}`;
      $('execucao-texto-info').textContent = `${t.sql.length} caracteres`;
      pre.dataset.tipo = 'sql';
      Realce.sql(pre, t.sql);
    } else if (t.xml !== null) {
      $('execucao-texto-titulo').textContent = `XML da ocorrência ${sequencia}`;
      $('execucao-texto-info').textContent = `${t.xml.length} caracteres`;
      pre.dataset.tipo = 'xml';
      Realce.xml(pre, Realce.indenta(t.xml));
    } else {
      $('execucao-texto-titulo').textContent = `Ocorrência ${sequencia}`;
      $('execucao-texto-info').textContent = 'sem comando SQL nem XML';
    }
    const linha = $(`ocorrencia-${sequencia}`);
    if (linha) linha.classList.add('novo');
    caixa.scrollIntoView();
  }

  // ---- the search ---------------------------------------------------------------------------
  function paresDaPesquisa() {
    const valor = id => $(id).value;
    return [['from', valor('pesquisa-de').replace('T', ' ')], ['to', valor('pesquisa-ate').replace('T', ' ')],
      ...escolhidos($('pesquisa-modulos')).map(m => ['module', m]),
      ...escolhidos($('pesquisa-processos')).map(p => ['process', p]),
      ...escolhidos($('pesquisa-configuracoes')).map(c => ['configuration', c]),
      ...[...document.querySelectorAll('input[name=tipo]:checked')].map(c => ['kind', c.value]),
      ['detail', valor('pesquisa-detalhe')], ['message', valor('pesquisa-mensagem')], ['limit', valor('pesquisa-limite')]];
  }
  async function pesquisa() {
    const pares = paresDaPesquisa();
    history.replaceState(null, '', '#/pesquisa' + consulta(pares));
    $('pesquisa-resumo').textContent = 'pesquisando…';
    const dados = await api('/api/search' + consulta(pares));
    const corpo = $('pesquisa-tabela').tBodies[0];
    corpo.replaceChildren();
    for (const r of dados.rows) {
      const tr = document.createElement('tr');
      tr.className = 'tipo-' + (r.kindText || '').charAt(0);
      celula(tr, '').appendChild(link(String(r.run), `#/execucao/${r.run}`));
      celula(tr, r.module);
      celula(tr, r.configuration);
      celula(tr, r.description);
      celula(tr, r.sequence);
      celula(tr, dataHora(r.time));
      celula(tr, r.kindText, 'tipo');
      celula(tr, r.message, 'mensagem');
      const comando = celula(tr, r.command ? r.command.slice(0, 120) + (r.commandLength > 120 ? '…' : '') : '', 'mensagem');
      if (r.command && r.sequence !== null) {
        comando.appendChild(document.createTextNode(' '));
        comando.appendChild(link('ver', `#/execucao/${r.run}/${r.sequence}`));
      }
      corpo.appendChild(tr);
    }
    $('pesquisa-resumo').textContent = `${dados.rows.length} registros (limite ${dados.limit})`;
  }
  async function exportaCsv() {
    const resposta = await fetch('/api/search.csv' + consulta(paresDaPesquisa()), { headers: cabecalhos() });
    if (resposta.status === 401) { pedeToken(); return; }
    if (!resposta.ok) throw new Error((await resposta.json().catch(() => ({}))).error || 'erro ' + resposta.status);
    const arquivo = URL.createObjectURL(await resposta.blob());
    const a = document.createElement('a');
    a.href = arquivo;
    a.download = 'pesquisa.csv';
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(arquivo), 10000);
  }
  $('pesquisa-filtros').addEventListener('submit', ev => { ev.preventDefault(); pesquisa().catch(mostraErro); });
  $('pesquisa-csv').addEventListener('click', () => exportaCsv().catch(mostraErro));
  for (const id of ['pesquisa-modulos', 'pesquisa-processos'])
    $(id).addEventListener('change', () => listas('pesquisa').catch(mostraErro));
  async function vistaPesquisa(q) {
    await listas('pesquisa');
    if (![...q.keys()].length) return;
    $('pesquisa-de').value = (q.get('from') || '').replace(' ', 'T');
    $('pesquisa-ate').value = (q.get('to') || '').replace(' ', 'T');
    escolhe($('pesquisa-modulos'), q.getAll('module'));
    await listas('pesquisa');
    escolhe($('pesquisa-processos'), q.getAll('process'));
    await listas('pesquisa');
    escolhe($('pesquisa-configuracoes'), q.getAll('configuration'));
    for (const c of document.querySelectorAll('input[name=tipo]')) c.checked = q.getAll('kind').includes(c.value);
    $('pesquisa-detalhe').value = q.get('detail') || 'both';
    $('pesquisa-mensagem').value = q.get('message') || '';
    if (q.get('limit')) $('pesquisa-limite').value = q.get('limit');
    await pesquisa();
  }

  // ---- the charts ---------------------------------------------------------------------------
  let agoraDoServidor = null;
  async function vistaGraficos(q) {
    const hoje = new Date();
    const diaHoje = `${hoje.getFullYear()}-${String(hoje.getMonth() + 1).padStart(2, '0')}-${String(hoje.getDate()).padStart(2, '0')}`;
    const dia = q.get('dia') || $('graficos-dia').value || diaHoje;
    $('graficos-dia').value = dia;
    const l = await api('/api/lists');
    const select = $('graficos-configuracao');
    const atual = q.get('configuracao') || select.value;
    select.replaceChildren();
    for (const c of l.configurations) {
      const o = document.createElement('option');
      o.value = c; o.textContent = c; o.selected = c === atual;
      select.appendChild(o);
    }
    const dados = await api('/api/charts/day' + consulta([['date', dia]]));
    const agora = agoraDoServidor || new Date().toISOString().slice(0, 19);
    Graficos.linhaDoTempo($('grafico-linha-do-tempo'), dados, agora);
    Graficos.porHora($('grafico-por-hora'), dados);
    if (select.value) {
      const d = await api('/api/charts/durations' + consulta([['configuration', select.value], ['count', 50]]));
      Graficos.duracoes($('grafico-duracoes'), d);
    } else {
      $('grafico-duracoes').textContent = 'O log não tem configurações.';
    }
  }
  $('graficos-filtros').addEventListener('submit', ev => {
    ev.preventDefault();
    location.hash = '#/graficos' + consulta([['dia', $('graficos-dia').value], ['configuracao', $('graficos-configuracao').value]]);
  });
  ouvintes.add((nome, evento) => { if (nome === 'hello') agoraDoServidor = evento.now; });

  // ---- the views, by the address (links can be shared) --------------------------------------
  async function mostra() {
    mostraErro(null);
    const hash = location.hash || '#/monitor';
    const [caminho, busca] = hash.slice(1).split('?');
    const partes = caminho.split('/').filter(Boolean);
    const q = new URLSearchParams(busca || '');
    const vista = partes[0] || 'monitor';
    for (const v of ['monitor', 'execucao', 'pesquisa', 'graficos'])
      $('vista-' + v).hidden = v !== vista;
    for (const a of document.querySelectorAll('nav a')) a.classList.toggle('ativo', a.id === 'nav-' + vista);
    document.body.dataset.vista = vista;
    try {
      if (vista === 'monitor') await vistaMonitor();
      else if (vista === 'execucao') await vistaExecucao(partes[1], partes[2]);
      else if (vista === 'pesquisa') await vistaPesquisa(q);
      else if (vista === 'graficos') await vistaGraficos(q);
      document.body.dataset.pronto = vista;
    } catch (e) {
      mostraErro(e);
    }
  }
  function reinicia() {
    paraFluxo();
    acompanha();
    mostra();
  }
  window.addEventListener('hashchange', mostra);
  reinicia();
})();
