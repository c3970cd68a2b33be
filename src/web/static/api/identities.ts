/** The personal graphs of the people who share this device. */
import { request } from "./client";

export const listPersonalGraphs = async () =>
  (await request<{ graphs: string[] }>("GET", "/personal-graphs")).graphs;

export interface Duplicated {
  new_name: string;
  copied: string[];
}

export const duplicateGraph = (source_name: string, new_name: string) =>
  request<Duplicated>("POST", "/graph/duplicate", { body: { source_name, new_name } });

export const deleteIdentity = (name: string) =>
  request<{ deleted: string; files_removed: number }>(
    "DELETE",
    `/identity/${encodeURIComponent(name)}`,
  );
