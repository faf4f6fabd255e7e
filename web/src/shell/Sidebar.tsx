import { useEffect, useRef } from 'react';
import type { Lang, StatusMessage, TabId } from '../pageTypes';
import { t } from '../pageTypes';
import { statusLook } from './status';
import { TABS } from './tabs';

interface SidebarProps {
  lang: Lang;
  activeTab: TabId;
  selectTab: (tab: TabId) => void;
  statusMessage: StatusMessage;
}

export function Sidebar({ lang, activeTab, selectTab, statusMessage }: SidebarProps) {
  const look = statusLook(statusMessage.level);
  const StatusIcon = look.icon;
  // A long message scrolls inside the box; the next one starts at its top.
  const statusText = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (statusText.current) statusText.current.scrollTop = 0;
  }, [statusMessage]);
  return (
    <aside className="sidebar">
      <div className="brand">
        <img src="/logo.png" alt="KORVEL Logo" />
        <div>
          <div className="brand-name">KORVEL L1</div>
          <div className="brand-sub">TREASURY CLIENT</div>
        </div>
      </div>
      <nav className="nav" data-testid="navigation">
        {TABS.map((tab) => {
          const Icon = tab.icon;
          return (
            <button
              key={tab.id}
              type="button"
              className={tab.id === activeTab ? 'nav-button active' : 'nav-button'}
              data-tab={tab.id}
              onClick={() => selectTab(tab.id)}
            >
              <Icon size={17} />
              {t(lang, tab.zh, tab.en)}
            </button>
          );
        })}
      </nav>
      <div className="status-box">
        <div className="status-box-head">
          <div className="status-box-label">
            <span className="radar-beacon" />
            {t(lang, '引擎遥测日志', 'Telemetry Log')}
          </div>
          <StatusIcon size={13} className={look.className} data-level={statusMessage.level} data-testid="status-icon" />
        </div>
        <div className="status-box-text" data-testid="status-line" id="status-line" ref={statusText} tabIndex={0}>
          {t(lang, statusMessage.zh, statusMessage.en)}
        </div>
      </div>
    </aside>
  );
}
