/** The personal graphs of the people who share this device. */
import { type Answer, request } from "./client";

export const listPersonalGraphs = async () => (await request("GET", "/personal-graphs")).graphs;

export type LocalGraph = Answer<"GET", "/collective/local-graphs">["graphs"][number];

/** Each with the name that its owner gave. */
export const listLocalGraphs = async () =>
  (await request("GET", "/collective/local-graphs")).graphs;

/** Where a personal graph lies, as a session names it. */
export const personalGraph = (graph: string) => `~/.zeq-kg/${graph}.db`;

/** The name under which a person of this machine is known: theirs, unless another gave it too. */
export function nameOfOwner({ graph, owner }: LocalGraph, all: LocalGraph[]) {
  return all.filter((other) => other.owner === owner).length > 1 ? graph : owner;
}

export const duplicateGraph = (source_name: string, new_name: string) =>
  request("POST", "/graph/duplicate", { body: { source_name, new_name } });

export const deleteIdentity = (name: string) =>
  request("DELETE", "/identity/{name}", { path: { name } });
