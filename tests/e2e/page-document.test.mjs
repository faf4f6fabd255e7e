// What the page puts into its document, in the real window: Chinese texts
// drawn with real glyphs, and the secrets a user types kept out of the
// document's attributes and text.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { byTestId, launchApp, openTab, pageText, press, typeInto, waitFor, waitForView } from './harness.mjs';
import * as devnet from '../../devnet/lib/testing.mjs';

const PASSWORD = 'Vault-Passw0rd-4711';
const PHRASE = devnet.TEST_MNEMONIC;

const documentText = (session) => session.execute('return document.documentElement.outerHTML');

// What the two secret inputs hold: their live values, their value attributes
// and the text area's text.
const secretInputs = (session) =>
  session.execute(`const p = document.querySelector('[data-testid=password-input]');
    const t = document.querySelector('[data-testid=import-text]');
    return { live: [p.value, t.value], attributes: [p.getAttribute('value'), t.getAttribute('value')], text: t.textContent };`);

describe('the page document in the real window', () => {
  let app;
  let session;

  before(async () => {
    devnet.state();
    app = await launchApp();
    session = app.session;
    await waitForView(session, 'welcome');
  });
  after(() => app?.close());

  test('Chinese labels draw real glyphs with each of the page font stacks, not empty boxes', async () => {
    const drawn = await session.execute(`
      const canvas = document.createElement('canvas');
      canvas.width = canvas.height = 64;
      const context = canvas.getContext('2d', { willReadFrequently: true });
      // The coverage of one character drawn at 48 px: one alpha value per pixel.
      const draw = (character, family) => {
        context.clearRect(0, 0, 64, 64);
        context.font = '48px ' + family;
        context.textBaseline = 'top';
        context.fillText(character, 4, 4);
        return context.getImageData(0, 0, 64, 64).data.filter((_, i) => i % 4 === 3).join();
      };
      const root = getComputedStyle(document.documentElement);
      const label = [...document.querySelectorAll('button')].find((b) => b.textContent.includes('创建新钱包'));
      const stacks = { label: getComputedStyle(label).fontFamily };
      for (const name of ['body', 'display', 'mono']) stacks[name] = root.getPropertyValue('--font-' + name).trim();
      return Object.entries(stacks).map(([name, family]) => {
        const create = draw('创', family), build = draw('建', family), blank = draw(' ', family);
        return { name, family, differ: create !== build, inked: create !== blank && build !== blank };
      });
    `);
    for (const { name, family, differ, inked } of drawn) {
      assert.match(family, /'?Noto Sans CJK SC'?/, `the ${name} stack names the Chinese face`);
      assert.ok(inked, `${name}: the characters leave ink`);
      assert.ok(differ, `${name}: two different characters draw differently (${family})`);
    }
  });

  test('typed secrets stay out of the document, come back on the form, and are forgotten once the wallet is open', async () => {
    await press(session, byTestId('import-button'));
    await waitForView(session, 'import');
    await typeInto(session, byTestId('import-text'), PHRASE);
    await typeInto(session, byTestId('password-input'), PASSWORD);
    assert.deepEqual(await secretInputs(session), { live: [PASSWORD, PHRASE], attributes: [null, null], text: '' });
    let html = await documentText(session);
    assert.ok(!html.includes(PASSWORD) && !html.includes(PHRASE), 'the typed secrets are not in the document');

    // Back and into the form again: the typed text is still there, as a live value.
    await press(session, byTestId('import-back-button'));
    await waitForView(session, 'welcome');
    await press(session, byTestId('import-button'));
    await waitForView(session, 'import');
    assert.deepEqual(await secretInputs(session), { live: [PASSWORD, PHRASE], attributes: [null, null], text: '' });

    await press(session, byTestId('confirm-import-button'));
    assert.equal(await waitFor(() => session.alertText(), { what: 'the import alert', timeout: 60000 }), '钱包导入成功！');
    await session.acceptAlert();
    await waitFor(() => session.execute('return !!document.querySelector("[data-testid=navigation]")'), { what: 'the main screen' });
    html = await documentText(session);
    assert.ok(!html.includes(PASSWORD) && !html.includes(PHRASE), 'nothing of the secrets is left in the open wallet');

    // Settings holds the backup text masked: bullets only, the phrase nowhere.
    await openTab(session, 'settings');
    assert.equal(await pageText(session, byTestId('backup-text')), '•'.repeat(PHRASE.length));
    html = await documentText(session);
    assert.ok(!html.includes(PHRASE) && !html.includes('test test'), 'the masked box hides the phrase from the document');
    await press(session, byTestId('backup-reveal'));
    assert.equal(await pageText(session, byTestId('backup-text')), PHRASE);
    await press(session, byTestId('backup-reveal'));
    assert.ok(!(await documentText(session)).includes(PHRASE), 'masking again takes it out of the document');
  });
});
