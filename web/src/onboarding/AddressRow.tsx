import { useEffect, useRef, useState } from 'react';
import { Check, Copy } from 'lucide-react';
import type { Lang } from '../pageTypes';
import { t } from '../pageTypes';
import { headerAddress } from './address';

// Writes `text` to the clipboard; falls back to the selection command where
// the asynchronous clipboard is not offered to the page.
async function writeClipboard(text: string): Promise<void> {
  try {
    await navigator.clipboard.writeText(text);
    return;
  } catch {
    const area = document.createElement('textarea');
    area.value = text;
    area.setAttribute('readonly', '');
    area.style.position = 'fixed';
    area.style.opacity = '0';
    document.body.appendChild(area);
    area.select();
    try {
      document.execCommand('copy');
    } finally {
      area.remove();
    }
  }
}

export function AddressRow({ lang, activeAddress }: { lang: Lang; activeAddress: string }) {
  const [copied, setCopied] = useState(false);
  const timer = useRef<number | undefined>(undefined);
  useEffect(() => () => window.clearTimeout(timer.current), []);

  async function copyAddress() {
    if (activeAddress === '') return;
    await writeClipboard(activeAddress);
    setCopied(true);
    window.clearTimeout(timer.current);
    timer.current = window.setTimeout(() => setCopied(false), 2000);
  }

  return (
    <div className="header-address">
      <span>{t(lang, '活跃地址', 'Active Address')}:</span>
      <code data-testid="active-address" title={activeAddress || undefined}>
        {headerAddress(activeAddress)}
      </code>
      <button type="button" className="icon-button" title="Copy Address" data-testid="copy-address" onClick={() => void copyAddress()}>
        {copied ? <Check size={13} className="copied" /> : <Copy size={13} />}
      </button>
    </div>
  );
}
