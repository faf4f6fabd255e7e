// A small W3C WebDriver client over fetch: just what the end-to-end suites use.
// The W3C key under which element references travel.
export const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

// The reference of an element that a script returned.
export const elementId = (value) => value?.[ELEMENT];

export class WebDriverError extends Error {
  constructor(command, value) {
    super(`${command}: ${value?.error ?? 'error'}: ${value?.message ?? JSON.stringify(value)}`);
    this.code = value?.error;
  }
}

async function request(base, method, path, body) {
  const res = await fetch(base + path, {
    method,
    headers: body === undefined ? {} : { 'Content-Type': 'application/json; charset=utf-8' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await res.text();
  const json = text ? JSON.parse(text) : {};
  if (!res.ok) throw new WebDriverError(`${method} ${path}`, json.value);
  return json.value;
}

export class Session {
  constructor(base, id) {
    this.base = base;
    this.id = id;
  }

  static async create(base, capabilities) {
    const value = await request(base, 'POST', '/session', { capabilities: { alwaysMatch: capabilities } });
    return new Session(base, value.sessionId);
  }

  cmd(method, path, body) {
    return request(this.base, method, `/session/${this.id}${path}`, body);
  }

  delete() {
    return request(this.base, 'DELETE', `/session/${this.id}`);
  }

  title() {
    return this.cmd('GET', '/title');
  }

  url() {
    return this.cmd('GET', '/url');
  }

  navigate(url) {
    return this.cmd('POST', '/url', { url });
  }

  windowRect() {
    return this.cmd('GET', '/window/rect');
  }

  // Runs `script` (a function body) in the page; `arguments` as usual.
  execute(script, args = []) {
    return this.cmd('POST', '/execute/sync', { script, args });
  }

  // Runs an async function body; it must call the last argument with its result.
  executeAsync(script, args = []) {
    return this.cmd('POST', '/execute/async', { script, args });
  }

  async find(css) {
    const value = await this.cmd('POST', '/element', { using: 'css selector', value: css });
    return value[ELEMENT];
  }

  async findAll(css) {
    const value = await this.cmd('POST', '/elements', { using: 'css selector', value: css });
    return value.map((v) => v[ELEMENT]);
  }

  async findAllIn(parent, css) {
    const value = await this.cmd('POST', `/element/${parent}/elements`, { using: 'css selector', value: css });
    return value.map((v) => v[ELEMENT]);
  }

  click(element) {
    return this.cmd('POST', `/element/${element}/click`, {});
  }

  type(element, text) {
    return this.cmd('POST', `/element/${element}/value`, { text });
  }

  clear(element) {
    return this.cmd('POST', `/element/${element}/clear`, {});
  }

  text(element) {
    return this.cmd('GET', `/element/${element}/text`);
  }

  alertText() {
    return this.cmd('GET', '/alert/text');
  }

  acceptAlert() {
    return this.cmd('POST', '/alert/accept', {});
  }

  dismissAlert() {
    return this.cmd('POST', '/alert/dismiss', {});
  }

  async screenshot() {
    return Buffer.from(await this.cmd('GET', '/screenshot'), 'base64');
  }

  setTimeouts(timeouts) {
    return this.cmd('POST', '/timeouts', timeouts);
  }
}
