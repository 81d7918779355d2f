#!/usr/bin/env node
// Works an exported web lesson in headless Chromium as a person would, with real mouse clicks
// through the DevTools protocol (over --remote-debugging-pipe): every page through its thumbnail,
// the arrows, every page link, the three view tabs, every page of the sorter, every attachment
// and every sound. Fails (exit 1, one line per fault) on any script error, on a page that does not
// show whole inside the view or does not follow the window's size, and on anything that cannot be
// clicked or does nothing when clicked.
//
// Usage: web_lesson_check.js CHROMIUM LESSON.html
'use strict';
const {spawn} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const url = require('url');

const [chromium, lesson] = process.argv.slice(2);
if (!chromium || !lesson) {
  console.error('usage: web_lesson_check.js CHROMIUM LESSON.html');
  process.exit(2);
}
const kWindows = [{width: 1280, height: 800}, {width: 640, height: 480}];
const kDeadline = setTimeout(() => fail('the check took longer than 90 seconds'), 90000);
const faults = [];
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'web-lesson-check-'));

const browser = spawn(chromium, [
  '--headless', '--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--allow-file-access-from-files', '--mute-audio',
  '--autoplay-policy=no-user-gesture-required', '--remote-debugging-pipe', '--user-data-dir=' + profile,
], {stdio: ['ignore', 'ignore', 'ignore', 'pipe', 'pipe']});

function finish(code) {
  clearTimeout(kDeadline);
  try { browser.kill('SIGKILL'); } catch (e) { /* gone already */ }
  try { fs.rmSync(profile, {recursive: true, force: true}); } catch (e) { /* left for the system */ }
  process.exit(code);
}
function fail(message) {
  console.error('web lesson: ' + message);
  for (const f of faults) console.error('web lesson: ' + f);
  finish(1);
}

// The protocol: JSON messages ended by a zero byte, commands to fd 3, answers from fd 4.
let nextId = 1;
const pending = new Map();
const listeners = [];
let buffered = '';
browser.stdio[4].on('data', (chunk) => {
  buffered += chunk.toString('utf8');
  let end;
  while ((end = buffered.indexOf('\0')) >= 0) {
    const message = JSON.parse(buffered.slice(0, end));
    buffered = buffered.slice(end + 1);
    if (message.id && pending.has(message.id)) {
      const {resolve, reject, method} = pending.get(message.id);
      pending.delete(message.id);
      if (message.error) reject(new Error(method + ': ' + message.error.message));
      else resolve(message.result);
    } else if (message.method) {
      for (const l of listeners.slice()) l(message);
    }
  }
});
browser.on('exit', () => { if (pending.size) fail('chromium ended early'); });

function send(method, params = {}, sessionId) {
  const id = nextId++;
  const message = {id, method, params};
  if (sessionId) message.sessionId = sessionId;
  browser.stdio[3].write(JSON.stringify(message) + '\0');
  return new Promise((resolve, reject) => pending.set(id, {resolve, reject, method}));
}
function waitFor(predicate, what, milliseconds = 15000) {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('no ' + what)), milliseconds);
    const listener = (message) => {
      if (!predicate(message)) return;
      clearTimeout(timer);
      listeners.splice(listeners.indexOf(listener), 1);
      resolve(message);
    };
    listeners.push(listener);
  });
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

let session;
const page = (method, params) => send(method, params, session);

// Evaluates in the lesson's SVG document (inside the host page's embed) and answers the value.
async function svg(expression) {
  const result = await page('Runtime.evaluate', {
    expression: '(() => { const D = document.embeds[0].getSVGDocument(); const W = D.defaultView; ' +
        'return (' + expression + '); })()',
    returnByValue: true, awaitPromise: true});
  if (result.exceptionDetails) throw new Error('checker script: ' + result.exceptionDetails.text + ' in ' + expression);
  return result.result.value;
}

// Where an element of the SVG document shows in the window, and whether a click there reaches it.
async function place(selector) {
  return svg(`(() => {
    const e = D.querySelector(${JSON.stringify(selector)});
    if (!e) return null;
    const r = e.getBoundingClientRect(), o = document.embeds[0].getBoundingClientRect();
    const x = r.left + r.width / 2, y = r.top + r.height / 2;
    const hit = D.elementFromPoint(x, y);
    let reaches = false;
    for (let n = hit; n; n = n.parentNode) if (n === e || (n.correspondingUseElement === e)) reaches = true;
    if (hit && hit.correspondingUseElement && e.contains(hit.correspondingUseElement)) reaches = true;
    if (hit && e.contains(hit)) reaches = true;
    const seen = hit ? (hit.localName + (hit.id ? '#' + hit.id : '') + (hit.parentNode && hit.parentNode.id ? ' in #' + hit.parentNode.id : '')) : 'nothing';
    return {x: x + o.left, y: y + o.top, left: r.left, top: r.top, right: r.right, bottom: r.bottom,
            width: r.width, height: r.height, reaches, seen};
  })()`);
}

async function click(selector, what) {
  const at = await place(selector);
  if (!at) return faults.push(what + ': no element ' + selector), false;
  if (!at.reaches) return faults.push(what + ': a click on ' + selector + ' reaches ' + at.seen + ' instead'), false;
  for (const type of ['mouseMoved', 'mousePressed', 'mouseReleased'])
    await page('Input.dispatchMouseEvent', {type, x: at.x, y: at.y, button: type == 'mouseMoved' ? 'none' : 'left',
                                            clickCount: 1});
  await sleep(30);
  return true;
}

const state = () => svg(`({page: W.gCurrentPage, view: W.gCurrentView, pages: W.gNumPages,
  attachments: W.gNumAttachments, visible: Array.from({length: W.gNumPages}, (_, i) =>
    D.getElementById('pagegrp' + (i + 1)).getAttribute('visibility') == 'visible')})`);

async function expectPage(number, what) {
  const s = await state();
  if (s.page != number || s.view != 'normal') faults.push(`${what}: page ${s.page} (${s.view}) shows, not ${number}`);
  s.visible.forEach((v, i) => {
    if (v != (i + 1 == number)) faults.push(`${what}: page ${i + 1} is ${v ? 'visible' : 'hidden'}`);
  });
}

// The page is inside the window and the display area, and fills the area's width or height.
async function checkPageWhole(number, window) {
  const sheet = await place('#sheet' + number);
  const view = await svg(`(() => { const r = D.documentElement.getBoundingClientRect();
    const m = D.documentElement.getScreenCTM(); return {scale: m.a, left: m.e, top: m.f, width: r.width, height: r.height}; })()`);
  if (!sheet) return faults.push(`page ${number}: no page element`);
  const unit = view.scale;
  const area = {left: view.left + 130 * unit, top: view.top + 90 * unit, right: view.left + 930 * unit,
                bottom: view.top + 540 * unit};
  const slack = 1.5;
  if (sheet.left < area.left - slack || sheet.top < area.top - slack || sheet.right > area.right + slack ||
      sheet.bottom > area.bottom + slack)
    faults.push(`page ${number} at ${window.width}x${window.height}: ${JSON.stringify(sheet)} is cut by the display area ${JSON.stringify(area)}`);
  const fills = Math.max(sheet.width / (area.right - area.left), sheet.height / (area.bottom - area.top));
  if (fills < 0.98) faults.push(`page ${number}: fills only ${Math.round(fills * 100)}% of the display area`);
  if (sheet.right > window.width + slack || sheet.bottom > window.height + slack)
    faults.push(`page ${number}: reaches outside the ${window.width}x${window.height} window`);
  return unit;
}

// The page targets of the links on a page, from the calls they make.
async function pageLinks(number) {
  return svg(`Array.from(D.querySelectorAll('#pagegrp${number} a[onclick]')).map((a, i) => {
    a.setAttribute('data-check', '${number}-' + i);
    const call = a.getAttribute('onclick');
    const to = /displayPageWithUpdate\\(evt, '(\\d+)'\\)/.exec(call);
    return {selector: '[data-check="${number}-' + i + '"]', call,
            target: to ? Number(to[1]) : /Next/.test(call) ? ${number} + 1 : /Prev/.test(call) ? ${number} - 1 : 0};
  })`);
}

async function sounds(number) {
  return svg(`Array.from(D.querySelectorAll('#pagegrp${number} [soundtoken]')).map((e, i) => {
    e.setAttribute('data-sound', '${number}-' + i);
    return {selector: '[data-sound="${number}-' + i + '"]', file: e.getAttribute('soundtoken')};
  })`);
}

async function run() {
  const errors = [];
  await send('Target.setDiscoverTargets', {discover: true});
  const {targetId} = await send('Target.createTarget', {url: 'about:blank'});
  ({sessionId: session} = await send('Target.attachToTarget', {targetId, flatten: true}));
  listeners.push((m) => {
    if (m.sessionId != session) return;
    if (m.method == 'Runtime.exceptionThrown') {
      const d = m.params.exceptionDetails;
      errors.push('script error: ' + (d.exception && d.exception.description || d.text) + ' at ' + d.url + ':' + d.lineNumber);
    } else if (m.method == 'Runtime.consoleAPICalled' && m.params.type == 'error') {
      errors.push('console error: ' + m.params.args.map((a) => a.value || a.description).join(' '));
    } else if (m.method == 'Log.entryAdded' && m.params.entry.level == 'error') {
      errors.push('browser error: ' + m.params.entry.text + ' ' + (m.params.entry.url || ''));
    }
  });
  await page('Page.enable');
  await page('Runtime.enable');
  await page('Log.enable');
  // Every sound played is noted where the check can read it (in every frame, before its scripts).
  await page('Page.addScriptToEvaluateOnNewDocument', {source:
      'window.__played = []; const __play = HTMLMediaElement.prototype.play; ' +
      'HTMLMediaElement.prototype.play = function() { window.__played.push(this.src); return __play.call(this); };'});
  await page('Emulation.setDeviceMetricsOverride', {...kWindows[0], deviceScaleFactor: 1, mobile: false});
  const loaded = waitFor((m) => m.method == 'Page.loadEventFired' && m.sessionId == session, 'load of the lesson');
  await page('Page.navigate', {url: url.pathToFileURL(path.resolve(lesson)).href});
  await loaded;
  for (let tries = 0; tries < 100 && !(await page('Runtime.evaluate', {expression:
      '!!(document.embeds[0] && document.embeds[0].getSVGDocument() && document.embeds[0].getSVGDocument().getElementById("mainview").childElementCount > 0)',
      returnByValue: true})).result.value; ++tries)
    await sleep(50);
  const embed = await page('Runtime.evaluate', {expression:
      'JSON.stringify({w: document.embeds[0].getBoundingClientRect().width, h: document.embeds[0].getBoundingClientRect().height, ' +
      'ready: !!document.embeds[0].getSVGDocument().getElementById("mainview").childElementCount > 0})', returnByValue: true});
  const e = JSON.parse(embed.result.value);
  if (!e.ready) throw new Error('the lesson viewer did not build its views');
  if (Math.abs(e.w - kWindows[0].width) > 2 || Math.abs(e.h - kWindows[0].height) > 2)
    faults.push(`the lesson is ${e.w}x${e.h} in a ${kWindows[0].width}x${kWindows[0].height} window`);

  const first = await state();
  // Every page, through its thumbnail; it shows whole, at both window sizes.
  const scales = [];
  for (const window of kWindows) {
    await page('Emulation.setDeviceMetricsOverride', {...window, deviceScaleFactor: 1, mobile: false});
    await sleep(100);
    for (let n = 1; n <= first.pages; ++n) {
      if (!(await click('#thumb' + n, 'thumbnail ' + n))) continue;
      await expectPage(n, 'thumbnail ' + n);
      scales.push({window, scale: await checkPageWhole(n, window)});
    }
  }
  if (scales.length >= 2 && !(scales[scales.length - 1].scale < scales[0].scale * 0.9))
    faults.push('the lesson does not shrink with the window');
  await page('Emulation.setDeviceMetricsOverride', {...kWindows[0], deviceScaleFactor: 1, mobile: false});
  await sleep(100);

  // The arrows.
  await click('#thumb1', 'thumbnail 1');
  if (first.pages > 1) {
    await click('#nextpage', 'next arrow');
    await expectPage(2, 'next arrow');
    await click('#previouspage', 'previous arrow');
    await expectPage(1, 'previous arrow');
  }

  // Every page link on every page, and every sound.
  let links = 0, played = 0;
  for (let n = 1; n <= first.pages; ++n) {
    for (const link of await pageLinks(n)) {
      await click('#thumb' + n, 'thumbnail ' + n);
      if (!(await click(link.selector, `link "${link.call}" on page ${n}`))) continue;
      ++links;
      await expectPage(link.target, `link "${link.call}" on page ${n}`);
    }
    for (const sound of await sounds(n)) {
      await click('#thumb' + n, 'thumbnail ' + n);
      const before = await svg('W.__played.length');
      if (!(await click(sound.selector, `the sound of an object on page ${n}`))) continue;
      const heard = await svg(`W.__played.slice(${before})`);
      const expected = new URL(sound.file.replace(/\\/g, '/'), await svg('D.URL')).href;
      if (!heard.includes(expected)) faults.push(`page ${n}: the click played ${JSON.stringify(heard)}, not ${expected}`);
      else if (!fs.existsSync(url.fileURLToPath(expected))) faults.push(`page ${n}: the sound's file ${expected} is missing`);
      else ++played;
    }
  }

  // The sorter: every page there, inside the view; a click opens it.
  await click('#thumb1', 'thumbnail 1');
  if (await click('#sortertab', 'the "Slide Sorter View" tab')) {
    const s = await state();
    if (s.view != 'sorter') faults.push('the sorter tab shows the ' + s.view + ' view');
    for (let n = first.pages; n >= 1; --n) {
      await click('#sortertab', 'the "Slide Sorter View" tab');
      const at = await place('#sorterpage' + n);
      if (at && (at.left < 0 || at.top < 0 || at.right > kWindows[0].width || at.bottom > kWindows[0].height))
        faults.push(`sorter page ${n} lies outside the window`);
      if (await click('#sorterpage' + n, 'sorter page ' + n)) await expectPage(n, 'sorter page ' + n);
    }
  }
  await click('#normaltab', 'the "Normal View" tab');
  await expectPage(1, 'the "Normal View" tab');

  // The attachments: inside the view; a click opens the file or the address.
  let opened = 0;
  if (first.attachments > 0) {
    if (await click('#attachmentstab', 'the "Attachments" tab')) {
      const s = await state();
      if (s.view != 'attachments') faults.push('the attachments tab shows the ' + s.view + ' view');
      const list = await svg(`Array.from(D.querySelectorAll('#attachmentsview a')).map((a) => ({id: a.id,
        href: new URL(a.getAttribute('href'), D.URL).href}))`);
      if (!list.length) faults.push('the attachment list is empty');
      for (const item of list) {
        const at = await place('#' + item.id);
        if (at && (at.top < 0 || at.bottom > kWindows[0].height)) faults.push(`attachment ${item.id} lies outside the view`);
        const created = waitFor((m) => m.method == 'Target.targetCreated' && m.params.targetInfo.type == 'page' &&
                                       m.params.targetInfo.targetId != targetId, 'window for ' + item.href, 5000);
        if (!(await click('#' + item.id, 'attachment ' + item.href))) continue;
        try {
          const m = await created;
          await sleep(200);
          const info = (await send('Target.getTargetInfo', {targetId: m.params.targetInfo.targetId})).targetInfo;
          if (info.url != item.href && !item.href.startsWith('http')) faults.push(`attachment opened ${info.url}, not ${item.href}`);
          await send('Target.closeTarget', {targetId: m.params.targetInfo.targetId});
          ++opened;
        } catch (err) {
          faults.push('attachment ' + item.href + ': ' + err.message);
        }
      }
    }
  }
  await sleep(100);
  faults.push(...errors);
  if (faults.length) fail(`${faults.length} faults`);
  console.log(`web lesson: ${first.pages} pages, ${links} page links, ${played} sounds, ${opened} attachments checked`);
  finish(0);
}

run().catch((err) => fail(err.message));
