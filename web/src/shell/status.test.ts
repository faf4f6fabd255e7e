import { describe, expect, it } from 'vitest';
import { AlertTriangle, CheckCircle, Info, Sparkles, XCircle } from 'lucide-react';
import { statusLook } from './status';

describe('statusLook', () => {
  it.each([
    ['info', Info, 'text-cyan'],
    ['success', CheckCircle, 'text-emerald'],
    ['warning', AlertTriangle, 'text-amber'],
    ['error', XCircle, 'text-danger'],
    ['quantum', Sparkles, 'text-neon'],
    ['fatal', Info, 'text-cyan'],
    ['', Info, 'text-cyan'],
    ['toString', Info, 'text-cyan'], // inherited names are not levels
  ])('%j', (level, icon, className) => {
    expect(statusLook(level)).toEqual({ icon, className });
  });
});
