// The panels the tabs are built from: a card with a title and an
// explanatory text, panels set into it, and the note an empty list shows.
import type { HTMLAttributes, ReactNode } from 'react';
import styles from './Card.module.css';

function classes(...names: (string | undefined | false)[]): string {
  return names.filter(Boolean).join(' ');
}

type BlockProps = HTMLAttributes<HTMLElement> & { children: ReactNode };

export function Card({ className, children, ...rest }: BlockProps) {
  return (
    <section className={classes('glow-card card-body', className)} {...rest}>
      {children}
    </section>
  );
}

interface CardTitleProps {
  icon?: ReactNode;
  // Shown at the right end of the title row (a pill, for example).
  aside?: ReactNode;
  children: ReactNode;
}

export function CardTitle({ icon, aside, children }: CardTitleProps) {
  const heading = (
    <h3 className="card-heading">
      {icon}
      <span>{children}</span>
    </h3>
  );
  if (aside === undefined) return heading;
  return (
    <div className={styles.titleRow}>
      {heading}
      {aside}
    </div>
  );
}

export function CardText({ children }: { children: ReactNode }) {
  return <p className={styles.text}>{children}</p>;
}

// A panel set into a card: a tile, a list entry, a box around a result.
export function InsetPanel({ className, children, ...rest }: HTMLAttributes<HTMLDivElement> & { children: ReactNode }) {
  return (
    <div className={classes(styles.inset, className)} {...rest}>
      {children}
    </div>
  );
}

export function EmptyNote({ children }: { children: ReactNode }) {
  return <p className="empty-line">{children}</p>;
}

// Cards of one tab, top to bottom.
export function CardStack({ children }: { children: ReactNode }) {
  return <div className={styles.stack}>{children}</div>;
}
