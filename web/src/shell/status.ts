import { AlertTriangle, CheckCircle, Info, Sparkles, XCircle } from 'lucide-react';
import type { LucideIcon } from 'lucide-react';
import type { StatusMessage } from '../pageTypes';

// What the status line shows before anything is posted.
export const START_STATUS: StatusMessage = {
  level: 'info',
  zh: '系统引擎就绪，等待指令',
  en: 'System engine active, waiting for operations',
};

export interface StatusLook {
  icon: LucideIcon;
  className: string;
}

const LOOKS: Record<string, StatusLook> = {
  info: { icon: Info, className: 'text-cyan' },
  success: { icon: CheckCircle, className: 'text-emerald' },
  warning: { icon: AlertTriangle, className: 'text-amber' },
  error: { icon: XCircle, className: 'text-danger' },
  quantum: { icon: Sparkles, className: 'text-neon' },
};

// The icon of a level; a level the page does not know looks like "info".
export function statusLook(level: string): StatusLook {
  return Object.hasOwn(LOOKS, level) ? LOOKS[level] : LOOKS.info;
}
