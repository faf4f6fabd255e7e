import { Settings, RefreshCw } from 'lucide-react';
import type { ReactNode } from 'react';
import { CLIENT_VERSION, UpdateBadge, UpdateButton } from '../update';
import type { UpdateController } from '../update';
import type { Lang } from '../pageTypes';
import { t } from '../pageTypes';

interface HeaderProps {
  lang: Lang;
  toggleLang: () => void;
  busy: boolean;
  onSync: () => void;
  update: UpdateController;
  addressRow: ReactNode;
}

export function Header({ lang, toggleLang, busy, onSync, update, addressRow }: HeaderProps) {
  return (
    <header className="header">
      <div className="header-lead">
        <div className="header-row header-title-row">
          <span className="header-title">KORVEL Premium Wallet</span>
          <span className="status-pill online" data-testid="version-pill">
            <span className="radar-beacon" />v{CLIENT_VERSION}
          </span>
          <UpdateBadge update={update} lang={lang} />
        </div>
        {addressRow}
      </div>
      <div className="header-row header-actions">
        <UpdateButton update={update} lang={lang} />
        <button type="button" className="btn-secondary lang-switch" data-testid="lang-switch" onClick={toggleLang}>
          <Settings size={14} />
          {lang === 'zh' ? 'EN' : '中文'}
        </button>
        <button type="button" className="btn-primary" data-testid="sync-button" onClick={onSync}>
          <RefreshCw size={14} className={busy ? 'spin-animation' : undefined} />
          {t(lang, '刷新', 'Sync')}
        </button>
      </div>
    </header>
  );
}
