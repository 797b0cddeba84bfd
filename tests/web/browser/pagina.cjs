// The page of `sentinela serve` in Debian's headless Chromium, driven through its DevTools
// protocol (puppeteer-core): the live monitor while a host records, a run's page with a long
// statement and a large payload, the search and its CSV, the charts, and log texts that hold
// markup. tests/web/test_browser.cpp prepares the log and the server and runs this script:
//
//   node pagina.cjs URL
//
// with SENTINELA_BROWSER_MODULES (the node_modules folder holding puppeteer-core),
// SENTINELA_CHROMIUM, SENTINELA_COMMAND and SENTINELA_LOG (a host records into the log with
// `sentinela sample`), SENTINELA_INTERVAL (the server's, ms), SENTINELA_STATEMENT_CHARS,
// SENTINELA_PAYLOAD_BYTES, SENTINELA_XSS_RUN, SENTINELA_BIG_RUN, SENTINELA_DAY_RUNS and
// SENTINELA_IMAGES (where the screenshots go). Exit status 0 when every check holds; each
// failure is one line "FALHA: ..." on the standard error.
'use strict';

const path = require('path');
const fs = require('fs');
const os = require('os');
const { spawn } = require('child_process');
const puppeteer = require(path.join(process.env.SENTINELA_BROWSER_MODULES, 'puppeteer-core'));

const url = process.argv[2];
const env = process.env;
const interval = +env.SENTINELA_INTERVAL;
const images = env.SENTINELA_IMAGES;
let falhas = 0;

function confere(condicao, texto) {
  if (!condicao) { falhas += 1; console.error('FALHA: ' + texto); }
  else console.log('ok: ' + texto);
}
function medida(nome, valor) { console.log(`medida: ${nome} ${valor}`); }

async function foto(page, nome, inteira = false) {
  await page.screenshot({ path: path.join(images, nome), fullPage: inteira });
}

// A host recording through the library, beside the page.
function hostGrava() {
  return new Promise((resolve, reject) => {
    const p = spawn(env.SENTINELA_COMMAND, ['sample', env.SENTINELA_LOG], { stdio: ['ignore', 'ignore', 'pipe'] });
    let erro = '';
    p.stderr.on('data', d => { erro += d; });
    p.on('exit', code => (code === 0 ? resolve() : reject(new Error('sentinela sample: ' + code + ' ' + erro))));
  });
}

async function vista(page, hash, pronto) {
  await page.evaluate(h => { document.body.dataset.pronto = ''; location.hash = h; }, hash);
  await page.waitForFunction(v => document.body.dataset.pronto === v, { timeout: 60000 }, pronto);
}

(async () => {
  const browser = await puppeteer.launch({
    executablePath: env.SENTINELA_CHROMIUM,
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', '--lang=pt-BR'],
  });
  const erros = [];
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 860 });
    page.on('pageerror', e => erros.push('erro de script: ' + e.message));
    page.on('console', m => { if (m.type() === 'error') erros.push('console: ' + m.text()); });
    page.on('dialog', d => { erros.push('diálogo aberto: ' + d.message()); d.dismiss(); });

    // ---- the live monitor, while a host records ----
    await page.goto(url + '#/monitor', { waitUntil: 'load' });
    await page.waitForFunction(() => document.body.dataset.pronto === 'monitor', { timeout: 60000 });
    await page.waitForFunction(() => document.getElementById('conexao').classList.contains('ao-vivo'), { timeout: 60000 });
    const antes = await page.evaluate(() => {
      window.__semRecarga = true;
      return Math.max(...[...document.querySelectorAll('#monitor-tabela tbody tr')].map(tr => +tr.dataset.run));
    });
    // The follower takes the log at its first poll; what the host records from now on is news.
    await new Promise(r => setTimeout(r, 2 * interval));
    const inicio = Date.now();
    await hostGrava();
    const gravado = Date.now();
    await page.waitForFunction(n => [...document.querySelectorAll('#monitor-tabela tbody tr')].some(tr => +tr.dataset.run > n),
      { timeout: 20 * interval, polling: 50 }, antes);
    const apareceu = Date.now();
    medida('monitor: da gravação terminada à linha nova (ms)', apareceu - gravado);
    medida('monitor: do início da gravação à linha nova (ms)', apareceu - inicio);
    confere(await page.evaluate(() => window.__semRecarga === true), 'a execução nova apareceu sem recarregar a página');
    confere(apareceu - gravado <= 10 * interval, `a execução nova apareceu em ${apareceu - gravado} ms (intervalo ${interval} ms)`);
    // The runs the host ended show as ended.
    await page.waitForFunction(n => [...document.querySelectorAll('#monitor-tabela tbody tr')]
      .some(tr => +tr.dataset.run > n && tr.classList.contains('status-E')), { timeout: 20 * interval }, antes);
    confere(true, 'o status da execução com erro chegou ao vivo');
    await foto(page, 'web-monitor.png');

    // The complete form, with the log's markup among the messages.
    await page.click('input[name=forma][value=complete]');
    await page.evaluate(() => { document.body.dataset.pronto = ''; });
    await page.click('#monitor-filtros button[type=submit]');
    await page.waitForFunction(() => document.querySelectorAll('#monitor-tabela tbody tr').length > 0 &&
      document.querySelector('#monitor-tabela thead th').textContent === 'Data/hora', { timeout: 60000 });
    const xss = await page.evaluate(run => {
      const linhas = [...document.querySelectorAll('#monitor-tabela tbody tr')].filter(tr => tr.dataset.run === run);
      return { linhas: linhas.length, textos: linhas.map(tr => tr.cells[8].textContent), imagens: document.querySelectorAll('#monitor-tabela img, #monitor-tabela script, #monitor-tabela svg').length };
    }, env.SENTINELA_XSS_RUN);
    confere(xss.linhas > 0, 'as ocorrências com marcação estão no monitor');
    confere(xss.textos.some(t => t.includes('<img src=x onerror=')) && xss.textos.some(t => t.includes('<script>')),
      'a marcação das mensagens aparece como texto');
    confere(xss.imagens === 0, 'nenhum elemento saiu das mensagens');
    confere(await page.evaluate(() => window.__xss === undefined), 'nenhum script das mensagens rodou');
    await page.evaluate(run => {
      const tr = [...document.querySelectorAll('#monitor-tabela tbody tr')].find(t => t.dataset.run === run);
      if (tr) tr.scrollIntoView({ block: 'center' });
    }, env.SENTINELA_XSS_RUN);
    await foto(page, 'web-xss.png');

    // ---- a run's page: the whole statement and the large payload ----
    const big = env.SENTINELA_BIG_RUN;
    await vista(page, `#/execucao/${big}/2`, 'execucao');
    await page.waitForSelector('#execucao-texto-pre[data-tipo=sql]', { timeout: 60000 });
    const sql = await page.evaluate(async run => {
      const pre = document.getElementById('execucao-texto-pre');
      const t = await (await fetch(`/api/runs/${run}/occurrences/2/text`)).json();
      return { igual: pre.textContent === t.sql, tamanho: pre.textContent.length, palavras: pre.querySelectorAll('.sql-palavra').length };
    }, big);
    confere(sql.igual && sql.tamanho === +env.SENTINELA_STATEMENT_CHARS, `o comando inteiro, ${sql.tamanho} caracteres`);
    confere(sql.palavras >= 3, 'o comando realçado');
    await foto(page, 'web-execucao-sql.png');

    const antesXml = Date.now();
    await vista(page, `#/execucao/${big}/3`, 'execucao');
    await page.waitForSelector('#execucao-texto-pre[data-tipo=xml]', { timeout: 60000 });
    medida('página da execução: XML de 1 MB lido, indentado e realçado (ms)', Date.now() - antesXml);
    const xml = await page.evaluate(async run => {
      const pre = document.getElementById('execucao-texto-pre');
      const t = await (await fetch(`/api/runs/${run}/occurrences/3/text`)).json();
      const semBrancos = s => s.replace(/>\s+</g, '><').trim();
      const linhas = pre.textContent.split('\n');
      return {
        igual: semBrancos(pre.textContent) === semBrancos(t.xml), original: t.xml.length, linhas: linhas.length,
        indentada: linhas.some(l => l.startsWith('    <')), marcas: pre.querySelectorAll('.xml-marca').length,
        elementos: pre.querySelectorAll('*').length - pre.querySelectorAll('span').length,
      };
    }, big);
    confere(xml.original >= +env.SENTINELA_PAYLOAD_BYTES, `o XML tem ${xml.original} caracteres`);
    confere(xml.igual, 'o XML mostrado é o do log, só com a indentação');
    confere(xml.linhas > 1000 && xml.indentada, `o XML indentado em ${xml.linhas} linhas`);
    confere(xml.marcas > 1000 && xml.elementos === 0, 'o XML realçado, sem nenhum elemento dele na página');
    await page.evaluate(() => document.getElementById('execucao-texto').scrollIntoView());
    await foto(page, 'web-execucao-xml.png');

    // The run with markup in its texts, on its own page.
    await vista(page, `#/execucao/${env.SENTINELA_XSS_RUN}`, 'execucao');
    const pagina = await page.evaluate(() => ({
      titulo: document.getElementById('execucao-dados').textContent,
      intrusos: document.querySelectorAll('main img, main script, main svg:not([data-grafico])').length,
    }));
    confere(pagina.titulo.includes('"><svg onload=') && pagina.intrusos === 0 && await page.evaluate(() => window.__xss === undefined),
      'a descrição com marcação aparece como texto na página da execução');

    // ---- the search, and its CSV ----
    const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'sentinela-csv-'));
    const cdp = await page.target().createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
    await vista(page, '#/pesquisa?kind=E&limit=500', 'pesquisa');
    const pesquisa = await page.evaluate(async () => {
      const linhas = [...document.querySelectorAll('#pesquisa-tabela tbody tr')];
      const api = await (await fetch('/api/search?kind=E&limit=500')).json();
      return { linhas: linhas.length, api: api.rows.length, todasErro: linhas.every(tr => tr.cells[6].textContent === 'Erro'),
        marcado: [...document.querySelectorAll('input[name=tipo]:checked')].map(c => c.value).join(',') };
    });
    confere(pesquisa.linhas > 0 && pesquisa.linhas === pesquisa.api && pesquisa.todasErro && pesquisa.marcado === 'E',
      `a pesquisa por erros: ${pesquisa.linhas} linhas, as da API, com o filtro do link`);
    await page.click('#pesquisa-csv');
    let csv = null;
    for (let i = 0; i < 200 && !csv; ++i) {
      const pronto = fs.readdirSync(downloads).filter(f => f.endsWith('.csv'));
      if (pronto.length) csv = fs.readFileSync(path.join(downloads, pronto[0]));
      else await new Promise(r => setTimeout(r, 100));
    }
    confere(csv !== null, 'o CSV foi baixado');
    if (csv) {
      const linhas = csv.toString('utf8').replace(/^\uFEFF/, '').trim().split('\n');
      confere(csv[0] === 0xEF && csv[1] === 0xBB && csv[2] === 0xBF, 'o CSV começa pela marca de UTF-8');
      confere(linhas.length === pesquisa.linhas + 1, `o CSV tem ${linhas.length - 1} linhas, as mostradas`);
    }
    fs.rmSync(downloads, { recursive: true, force: true });
    await foto(page, 'web-pesquisa.png');

    // ---- the charts ----
    const hoje = await page.evaluate(() => { const d = new Date(); return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`; });
    await vista(page, `#/graficos?dia=${hoje}&configuracao=${encodeURIComponent('Padrão')}`, 'graficos');
    const graficos = await page.evaluate(async dia => {
      const api = await (await fetch('/api/charts/day?date=' + dia)).json();
      return {
        barras: document.querySelectorAll('svg[data-grafico=linha-do-tempo] rect.barra').length, execucoes: api.runs.length,
        erros: document.querySelectorAll('svg[data-grafico=linha-do-tempo] rect.status-E').length,
        errosApi: api.runs.filter(r => r.status === 'E').length,
        horas: document.querySelectorAll('svg[data-grafico=por-hora] rect.barra-execucoes').length,
        duracoes: document.querySelectorAll('svg[data-grafico=duracoes] rect.barra').length,
        lentas: [...document.querySelectorAll('svg[data-grafico=duracoes] rect.lenta')].map(r => r.dataset.run),
        faixa: document.querySelectorAll('svg[data-grafico=duracoes] rect.faixa').length,
        mediana: document.querySelectorAll('svg[data-grafico=duracoes] line.mediana').length,
      };
    }, hoje);
    confere(graficos.barras === graficos.execucoes && graficos.execucoes >= +env.SENTINELA_DAY_RUNS,
      `a linha do tempo: uma barra por execução (${graficos.barras})`);
    confere(graficos.erros === graficos.errosApi && graficos.erros > 0, 'as barras das execuções com erro na cor do erro');
    confere(graficos.horas === 24, 'as execuções e os erros por hora');
    confere(graficos.duracoes >= 10 && graficos.faixa === 1 && graficos.mediana === 1, 'as durações com a faixa e a mediana');
    confere(graficos.lentas.length === 1 && graficos.lentas[0] === env.SENTINELA_SLOW_RUN,
      `a execução lenta destacada (${graficos.lentas.join(',')})`);
    await foto(page, 'web-graficos.png', true);

    confere(erros.length === 0, 'nenhum erro de script na página' + (erros.length ? ': ' + erros.join(' | ') : ''));
  } catch (e) {
    falhas += 1;
    console.error('FALHA: ' + (e.stack || e));
  } finally {
    await browser.close();
  }
  process.exit(falhas ? 1 : 0);
})();
